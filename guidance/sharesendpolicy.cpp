// SPDX-License-Identifier: MIT
#include "guidance/sharesendpolicy.h"

namespace qvn {

// Updates the movement state with each sample, then measures the sample against the last recorded
// send. Since only `didSend` moves that reference, slow drift adds up until it passes the distance
// limit.
bool ShareSendPolicy::shouldSend(const ShareFix &fix, double now, Mode mode)
{
    // Measured from the previous sample, not the last send: steps of 0.4 m do not count as
    // movement, however many follow each other.
    if (m_lastSample && ShareFix::distanceM(*m_lastSample, fix) > jitterM)
        m_lastMovedAt = now;
    m_lastSample = fix;
    if (!m_lastSent)
        return true;
    const double since = now - m_lastSent->at;
    return mode == Mode::Background ? backgroundDue(fix, since) : foregroundDue(fix, now, since);
}

bool ShareSendPolicy::backgroundDue(const ShareFix &fix, double since) const
{
    if (since < backgroundMinGap)
        return false;
    if (ShareFix::placeChanged(m_lastSent->fix, fix))
        return true;
    if (ShareFix::distanceM(m_lastSent->fix, fix) > backgroundMinMoveM)
        return true;
    return since >= backgroundHeartbeat;
}

bool ShareSendPolicy::foregroundDue(const ShareFix &fix, double now, double since) const
{
    if (since < minGap)
        return false;
    if (ShareFix::placeChanged(m_lastSent->fix, fix))
        return true;
    if (ShareFix::distanceM(m_lastSent->fix, fix) > minMoveM)
        return true;
    const double quiet = now - m_lastMovedAt;
    // Movement 9 s ago still asks for 5 s between sends, movement 10 s ago for 30 s. Before any
    // movement `quiet` is infinite, so the longer wait applies.
    const double required = quiet < movingWindow ? movingEvery : stillEvery;
    return since >= required;
}

void ShareSendPolicy::didSend(const ShareFix &fix, double at)
{
    m_lastSent = Sent { fix, at };
}

void ShareSendPolicy::reset()
{
    m_lastSent.reset();
}

} // namespace qvn
