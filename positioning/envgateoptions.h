// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// Thresholds and timers of the indoor/outdoor gate (EnvGate). Metres, seconds, dBm.
/// A plain value; `EnvGateOptions{}` holds the defaults.
struct EnvGateOptions
{
    double gpsGoodAccM = 8; ///< fixes with accuracy above this (or not positive) are ignored
    double gpsWinS = 10; ///< fixes older than this leave the window
    int gpsMinFixes = 3; ///< fewest fixes in the window for outdoor evidence
    double gpsStaleS = 3; ///< the newest fix must be at most this old for outdoor evidence
    double outsideMarginM = 12; ///< outside: distance > max(this, accuracy × outsideAccFactor)
    double outsideAccFactor = 0.75;
    double outsideShare = 0.8; ///< weighted share of outside fixes needed
    double outdoorHoldS = 3; ///< evidence must hold this long before indoor turns outdoor
    double indoorNoGpsS = 5; ///< no evidence this long lets outdoor turn indoor
    int bleVeryStrongDbm = -72; ///< a scan whose strongest beacon reaches this vetoes outdoor
    double bleVetoS = 3; ///< how long such a beacon keeps vetoing
    int bleMinHeard = 1; ///< fewest beacons for a scan with beacons heard
    double bleRecentS = 5; ///< beacons heard within this allow a switch to indoor
    double nearBuildingM = 15; ///< a fix this close to the walkable area is near the building
    double nearBuildingRecentS = 10;

    friend bool operator==(const EnvGateOptions &, const EnvGateOptions &) = default;
};

} // namespace qvn
