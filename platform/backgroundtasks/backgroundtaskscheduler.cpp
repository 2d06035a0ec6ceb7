// SPDX-License-Identifier: MIT
#include "platform/backgroundtasks/backgroundtaskscheduler.h"

namespace qvn {

// Turns each submission into one clock callback and keeps its token in the pending table until it
// runs or is replaced. The callbacks capture this, so the destructor cancels those still waiting.
// A handler must be registered before submit accepts its identifier.
BackgroundTaskScheduler::~BackgroundTaskScheduler()
{
    for (const auto &p : std::as_const(m_pending))
        m_clock.cancel(p.first);
}

void BackgroundTaskScheduler::registerHandler(const QString &identifier, Handler handler)
{
    m_handlers.insert(identifier, std::move(handler));
}

bool BackgroundTaskScheduler::submit(const QString &identifier, double earliestBegin)
{
    if (!m_handlers.contains(identifier))
        return false;
    if (auto it = m_pending.find(identifier); it != m_pending.end())
        m_clock.cancel(it->first);
    const auto token
        = m_clock.callAfter(earliestBegin - m_clock.now(), [this, identifier] { run(identifier); });
    m_pending.insert(identifier, { token, earliestBegin });
    return true;
}

std::optional<double> BackgroundTaskScheduler::pendingBegin(const QString &identifier) const
{
    if (auto it = m_pending.constFind(identifier); it != m_pending.cend())
        return it->second;
    return std::nullopt;
}

void BackgroundTaskScheduler::run(const QString &identifier)
{
    // Removed before the handler runs, so a handler that submits the same identifier again keeps
    // its new request.
    m_pending.remove(identifier);
    auto task = std::make_shared<BackgroundTask>(identifier);
    m_lastRun.insert(identifier, task);
    if (const auto handler = m_handlers.value(identifier))
        handler(task);
}

} // namespace qvn
