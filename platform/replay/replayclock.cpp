// SPDX-License-Identifier: MIT
#include "platform/replay/replayclock.h"

namespace qvn {

ReplayClock::ReplayClock(double start, QObject *parent)
    : QObject(parent)
    , m_now(start)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { advance(m_speed * m_timer.interval() / 1000.0); });
}

void ReplayClock::setNow(double t)
{
    if (!(t > m_now))
        return;
    const double from = m_now;
    m_now = t;
    emit advanced(from, t);
}

void ReplayClock::runRealtime(double speed, int tickMs)
{
    m_speed = speed;
    m_timer.start(tickMs);
}

} // namespace qvn
