// SPDX-License-Identifier: MIT
#pragma once

#include "platform/backgroundtasks/backgroundtask.h"
#include "platform/clock/clock.h"

#include <QHash>
#include <memory>

namespace qvn {

/// Runs registered background tasks no earlier than requested. One request per identifier is
/// kept: a new submission replaces the pending one. Runs on a `Clock` (not owned; it must outlive
/// the scheduler): with the system clock the task runs at its earliest begin time while the
/// process lives, with a manual clock when a test advances time. Main thread.
class BackgroundTaskScheduler
{
public:
    using Handler = std::function<void(std::shared_ptr<BackgroundTask>)>;

    explicit BackgroundTaskScheduler(Clock &clock)
        : m_clock(clock)
    {
    }
    ~BackgroundTaskScheduler();
    BackgroundTaskScheduler(const BackgroundTaskScheduler &) = delete;
    BackgroundTaskScheduler &operator=(const BackgroundTaskScheduler &) = delete;

    /// The launch handler of an identifier (registered once, at launch).
    void registerHandler(const QString &identifier, Handler handler);
    /// Requests a run at `earliestBegin` (seconds since 1970). False (and nothing pending) when
    /// no handler is registered for the identifier.
    bool submit(const QString &identifier, double earliestBegin);
    [[nodiscard]] std::optional<double> pendingBegin(const QString &identifier) const;
    /// The task handed to the last run of the identifier.
    [[nodiscard]] std::shared_ptr<BackgroundTask> lastRun(const QString &identifier) const
    {
        return m_lastRun.value(identifier);
    }

private:
    void run(const QString &identifier);

    Clock &m_clock;
    QHash<QString, Handler> m_handlers;
    QHash<QString, std::pair<Clock::Token, double>> m_pending;
    QHash<QString, std::shared_ptr<BackgroundTask>> m_lastRun;
};

} // namespace qvn
