// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// Thresholds of live tracking outside guidance.
struct LiveTrackPolicy
{
    double staleAfter = 15; ///< seconds; an older position counts as lost (read by the navigation model)
    double floorStableFor = 2.5; ///< seconds a new floor estimate must hold before the map follows
    double confidentLevelP = 0.9; ///< a floor estimate this probable is followed at once
    double zoom = 18.6; ///< map zoom while live tracking

    friend bool operator==(const LiveTrackPolicy &, const LiveTrackPolicy &) = default;
};

} // namespace qvn
