// SPDX-License-Identifier: MIT
#include "guidance/livefloorfollower.h"

namespace qvn {

// Keeps one waiting floor and the time it appeared. The immediate cases in update and a completed
// wait clear both together, so no old time survives.
void LiveFloorFollower::reset()
{
    m_candidate.reset();
    m_candidateSince.reset();
}

std::optional<QString> LiveFloorFollower::update(const std::optional<QString> &shown,
    const std::optional<QString> &estimated, std::optional<double> levelP, double now)
{
    if (!estimated) {
        reset();
        return std::nullopt;
    }
    if (!shown) {
        reset();
        return estimated;
    }
    if (estimated == shown) {
        reset();
        return std::nullopt;
    }
    if (levelP && *levelP >= policy.confidentLevelP) {
        reset();
        return estimated;
    }
    // Another estimate restarts the wait: if the required time is 5, B at 0, C at 3 and B at 4
    // allow B from 9.
    if (estimated != m_candidate) {
        m_candidate = estimated;
        m_candidateSince = now;
        return std::nullopt;
    }
    if (m_candidateSince && now - *m_candidateSince >= policy.floorStableFor) {
        reset();
        return estimated;
    }
    return std::nullopt;
}

} // namespace qvn
