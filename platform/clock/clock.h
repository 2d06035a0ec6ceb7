// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <functional>

namespace qvn {

/// Wall time and one-shot delayed calls, injected into the services that wait (background
/// sampling, bundle refresh, voice search) so tests can run them on virtual time.
///
/// Threads: main thread only; callbacks run on the main thread. Times are seconds since 1970.
/// A callback never runs synchronously inside `callAfter`.
class Clock
{
public:
    using Token = quint64;

    virtual ~Clock() = default;
    [[nodiscard]] virtual double now() const = 0;
    /// Calls `fn` once, `seconds` from now (negative counts as 0). Returns a token for `cancel`.
    virtual Token callAfter(double seconds, std::function<void()> fn) = 0;
    /// Forgets a pending call; unknown or already fired tokens are ignored.
    virtual void cancel(Token token) = 0;
};

} // namespace qvn
