// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <map>
#include <optional>
#include <utility>

namespace qvn {

/// Virtual time for tests and replays: `advance` moves the clock and runs every call that falls
/// due, in due-time order (ties in the order they were made), each with `now()` at its due time.
/// Calls made by a callback are run in the same advance when they fall due within it.
class ManualClock : public Clock
{
public:
    explicit ManualClock(double start = 0)
        : m_now(start)
    {
    }

    [[nodiscard]] double now() const override { return m_now; }
    Token callAfter(double seconds, std::function<void()> fn) override;
    void cancel(Token token) override;

    /// Moves time forward by `seconds` (negative is ignored), firing due calls.
    void advance(double seconds);
    /// Moves time to `t` (never back), firing due calls.
    void advanceTo(double t);
    /// Number of calls waiting.
    [[nodiscard]] int pending() const { return int(m_calls.size()); }
    /// When the earliest waiting call falls due; nothing when none waits.
    [[nodiscard]] std::optional<double> nextDue() const
    {
        if (m_calls.empty())
            return std::nullopt;
        return m_calls.begin()->first.first;
    }

private:
    struct Call
    {
        Token token;
        std::function<void()> fn;
    };
    double m_now;
    Token m_next = 1;
    std::multimap<std::pair<double, Token>, Call> m_calls;
};

} // namespace qvn
