// SPDX-License-Identifier: MIT
#include "platform/clock/systemclock.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qvn {

// Runs each delayed call on its own Qt timer, found by token until it fires or is cancelled.
// Either way the entry leaves the table first and the timer is deleted later by the event loop.
// The timers are children of the clock, so calls still waiting when it is destroyed never run.
SystemClock::SystemClock(QObject *parent)
    : QObject(parent)
{
}

SystemClock::~SystemClock() = default;

double SystemClock::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

Clock::Token SystemClock::callAfter(double seconds, std::function<void()> fn)
{
    const Token token = m_next++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The timer takes an int, so the delay is capped at 2.0e9 ms, about 23 days, below the 32-bit
    // limit of about 2.147e9.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
    QObject::connect(timer, &QTimer::timeout, this, [this, token, fn = std::move(fn)] {
        // The timer is still emitting its signal here, so it must not be deleted at once.
        if (QTimer *t = m_timers.take(token))
            t->deleteLater();
        fn();
    });
    m_timers.insert(token, timer);
    timer->start(int(ms));
    return token;
}

void SystemClock::cancel(Token token)
{
    if (QTimer *t = m_timers.take(token)) {
        t->stop();
        t->deleteLater();
    }
}

} // namespace qvn

#include "moc_systemclock.cpp"
