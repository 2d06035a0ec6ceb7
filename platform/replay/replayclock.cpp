// SPDX-License-Identifier: MIT
#include "platform/replay/replayclock.h"

#include <cmath>

namespace qvn {

ReplayClock::ReplayClock(double start, QObject *parent)
    : QObject(parent)
    , m_now(start)
    , m_calls(start)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { advance(m_speed * m_timer.interval() / 1000.0); });
}

void ReplayClock::setNow(double t)
{
    if (!(t > m_now))
        return;
    // Stop at every due call on the way, so a call sees the records up to its own time and
    // none after it.
    for (;;) {
        const auto due = m_calls.nextDue();
        if (!due || *due >= t)
            break;
        stepTo(*due);
    }
    stepTo(t);
}

Clock::Token ReplayClock::callAfter(double seconds, std::function<void()> fn)
{
    const double delay = (std::isfinite(seconds) && seconds > 0) ? seconds : 0.0;
    // While the records of a step are delivered the call list still stands at the step's start.
    return m_calls.callAfter(delay + (m_now - m_calls.now()), std::move(fn));
}

void ReplayClock::stepTo(double t)
{
    const double from = m_now;
    if (t > from) {
        m_now = t;
        emit advanced(from, t);
    }
    m_calls.advanceTo(m_now);
}

void ReplayClock::runRealtime(double speed, int tickMs)
{
    m_speed = speed;
    m_timer.start(tickMs);
}

} // namespace qvn

#include "moc_replayclock.cpp"
