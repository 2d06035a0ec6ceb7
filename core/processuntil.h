// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace qvn {

/// Runs the event loop until `done` holds or `timeoutMs` have passed (the deadline only bounds a
/// failing wait); whether it held. For tests and tools against a server on loopback, whose
/// answers arrive as events. The thread sleeps while no event is due and looks at `done` again
/// after each event and every few milliseconds (a condition another thread changes may post
/// none). It never polls: a timed processEvents() returns at once when nothing is pending, and a
/// loop of them keeps a core busy for the whole wait. Main thread.
template <typename Predicate> bool processUntil(Predicate done, int timeoutMs = 20'000)
{
    QDeadlineTimer guard(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// Runs the event loop for `ms` of wall time (animations, network answers), asleep whenever
/// nothing is due. Main thread.
inline void processFor(int ms)
{
    processUntil([] { return false; }, ms);
}

} // namespace qvn
