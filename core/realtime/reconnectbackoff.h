// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// Capped exponential back-off with jitter for reconnect attempts.
/// The n-th delay (n from 0) is min(max, initial · 2^n), scaled by a factor drawn
/// uniformly from [1 − jitter, 1]: spreading retries so that many clients do not
/// reconnect in lock-step after the relay restarts.
class ReconnectBackoff
{
public:
    ReconnectBackoff(int initialMs, int maxMs, double jitter = 0.5);

    /// Delay before the next attempt in milliseconds; `random01` is a uniform number in [0, 1).
    [[nodiscard]] int nextDelayMs(double random01);
    /// After a successful connection the next failure starts from the initial delay again.
    void reset() { m_attempt = 0; }
    [[nodiscard]] int attempt() const { return m_attempt; }

private:
    int m_initialMs;
    int m_maxMs;
    double m_jitter;
    int m_attempt = 0;
};

} // namespace qvn
