// SPDX-License-Identifier: MIT
#include "platform/ar/replayarsession.h"

#include "platform/ar/serialqueue.h"

namespace qvn {

// Plays a read log to a delegate at the pace of its timestamps. schedule sets a timer for the next
// entry; deliverNext queues that entry and schedules again, until the log ends or pause cancels
// the timer.
ReplayArSession::ReplayArSession(Clock &clock, ArFrameLogContents log)
    : m_clock(clock)
    , m_log(std::move(log))
    , m_uptime(m_log.header.startUptime)
{
}

ReplayArSession::~ReplayArSession()
{
    // The timer stops first so that nothing new is queued; tasks already queued use this object
    // and are drained after.
    pause();
    drain();
}

void ReplayArSession::run(const ArConfiguration &, bool)
{
    if (m_running)
        return;
    m_running = true;
    // With uptime 100 and the clock at 20 the offset is 80, so an entry stamped 100.5 is due at
    // 20.5. Recomputing it on each start keeps paused time out of the replay.
    m_uptimeAtClock0 = m_uptime.load() - m_clock.now();
    schedule();
}

void ReplayArSession::pause()
{
    if (!m_running)
        return;
    m_running = false;
    m_clock.cancel(m_timer);
}

std::optional<ArFrame> ReplayArSession::currentFrame() const
{
    std::scoped_lock guard(m_frameLock);
    return m_current;
}

QList<ArRaycastResult> ReplayArSession::raycast(const ArRaycastQuery &query) const
{
    const std::optional<ArFrame> frame = currentFrame();
    if (!frame)
        return {};
    // For estimated planes the extent is ignored, so recorded planes count as boundless.
    return raycastPlanes(frame->planes, query, query.target == ArRaycastTarget::ExistingPlaneGeometry);
}

void ReplayArSession::setDelegate(ArSessionDelegate *delegate, SerialQueue *queue)
{
    m_delegate = delegate;
    m_queue = queue;
}

void ReplayArSession::drain()
{
    if (m_queue)
        m_queue->drain();
}

void ReplayArSession::schedule()
{
    if (!m_running || finished())
        return;
    const double due = timestampOf(m_log.entries[m_next]) - m_uptimeAtClock0;
    m_timer = m_clock.callAfter(due - m_clock.now(), [this] { deliverNext(); });
}

void ReplayArSession::deliverNext()
{
    const ArLogEntry entry = m_log.entries[m_next++];
    m_uptime.store(timestampOf(entry));
    if (m_queue && m_delegate) {
        // Entry and delegate are captured by value, so a later setDelegate does not redirect tasks
        // already queued.
        m_queue->async([this, entry, delegate = m_delegate] {
            if (const auto *frame = std::get_if<ArFrame>(&entry)) {
                {
                    // The lock is released before the delegate runs, which lets the delegate call
                    // currentFrame without deadlock.
                    std::scoped_lock guard(m_frameLock);
                    m_current = *frame;
                }
                delegate->frameUpdated(*frame);
            } else if (const auto *failure = std::get_if<ArLogFailure>(&entry)) {
                delegate->sessionFailed(failure->description);
            } else {
                delegate->sessionInterrupted();
            }
        });
    }
    schedule();
}

} // namespace qvn
