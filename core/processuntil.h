// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace qvn {

/// Runs the event loop until `done` holds, woken by events only (no polling on the wall
/// clock); the deadline, `timeoutMs`, only bounds a failing test. For tests against a server on
/// loopback, whose answers arrive as events. Main thread.
template <typename Predicate> bool processUntil(Predicate done, int timeoutMs = 20'000)
{
    QDeadlineTimer guard(timeoutMs);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace qvn
