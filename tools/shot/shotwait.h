// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace qvn::shot {

/// Lets the event loop run for `ms` of wall time: the window's animations (a sheet, the
/// splash's exit) play on it. A tool, not a test: it may wait.
inline void runFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

/// Runs the event loop until `done` holds or `ms` have passed; whether it held.
inline bool runUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace qvn::shot
