// SPDX-License-Identifier: MIT
#include "platform/clock/manualclock.h"

#include <cmath>

namespace qvn {

// Keeps the waiting calls sorted by due time and then by token, so moving time forward means
// taking the front entry until none is due. Tokens count up, which keeps calls with equal due
// times in the order they were made. callAfter only stores the call, even for a zero delay;
// callbacks run from advanceTo.
Clock::Token ManualClock::callAfter(double seconds, std::function<void()> fn)
{
    const Token token = m_next++;
    const double delay = (std::isfinite(seconds) && seconds > 0) ? seconds : 0.0;
    m_calls.emplace(std::make_pair(m_now + delay, token), Call { token, std::move(fn) });
    return token;
}

void ManualClock::cancel(Token token)
{
    for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
        if (it->second.token == token) {
            m_calls.erase(it);
            return;
        }
    }
}

void ManualClock::advance(double seconds)
{
    if (seconds > 0)
        advanceTo(m_now + seconds);
}

void ManualClock::advanceTo(double t)
{
    while (!m_calls.empty() && m_calls.begin()->first.first <= t) {
        // Taken out before it runs, so the callback can add or cancel calls without touching the
        // entry being executed.
        auto node = m_calls.extract(m_calls.begin());
        m_now = std::max(m_now, node.key().first);
        node.mapped().fn();
    }
    // A callback may itself have advanced the clock beyond t, and time must not go back.
    if (t > m_now)
        m_now = t;
}

} // namespace qvn
