// SPDX-License-Identifier: MIT
#include "platform/frameticker/timerframeticker.h"

namespace qvn {

namespace {
// Turns the timeouts of a repeating timer into ticks, timed by one monotonic clock that runs from
// construction on.
constexpr int intervalMs = 16;
}

TimerFrameTicker::TimerFrameTicker(QObject *parent)
    : FrameTicker(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &TimerFrameTicker::onTimeout);
}

void TimerFrameTicker::start()
{
    if (m_timer.isActive())
        return;
    // Taken afresh at each start, so the first tick after a pause doesn't count the pause as a
    // frame.
    m_last = double(m_clock.nsecsElapsed()) / 1e9;
    m_timer.start();
}

void TimerFrameTicker::stop()
{
    m_timer.stop();
}

void TimerFrameTicker::onTimeout()
{
    const double now = double(m_clock.nsecsElapsed()) / 1e9;
    const double previous = m_last;
    m_last = now;
    // With the last tick at 1.000 and now 1.016, this emits (1.000, 1.032).
    emit tick(previous, now + intervalMs / 1000.0);
}

} // namespace qvn

#include "moc_timerframeticker.cpp"
