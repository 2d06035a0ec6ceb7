// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/livetrackpolicy.h"

#include <QString>
#include <optional>

namespace qvn {

/// Decides when the floor shown on the map follows the floor positioning estimates: at once
/// when nothing is shown or the estimate is confident, otherwise only after the same estimate
/// held for `floorStableFor` seconds without interruption. Times are seconds on the caller's
/// clock. A value; the owner serialises access.
class LiveFloorFollower
{
public:
    explicit LiveFloorFollower(LiveTrackPolicy policy = LiveTrackPolicy())
        : policy(policy)
    {
    }

    /// Returns the floor to switch to, or absent to keep the shown one. `levelP` is the
    /// probability of the estimate when known.
    std::optional<QString> update(const std::optional<QString> &shown,
        const std::optional<QString> &estimated, std::optional<double> levelP, double now);
    /// Forgets the waiting candidate.
    void reset();

    const std::optional<QString> &candidate() const { return m_candidate; }

    LiveTrackPolicy policy;

private:
    std::optional<QString> m_candidate;
    std::optional<double> m_candidateSince;
};

} // namespace qvn
