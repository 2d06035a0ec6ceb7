// SPDX-License-Identifier: MIT
#pragma once

#include "venue/location/mylocation.h"

#include <optional>

namespace qvn {

struct PositionEstimate;

/// The rules that turn the last beacon position and the last GPS fix into the one current
/// position, and that build those two positions from raw input. Pure; times are seconds since
/// 1970 and handed in by the caller.
class CurrentPositionChoice
{
public:
    static constexpr double freshBeaconS = 10; ///< a beacon position younger than this wins
    static constexpr double goodGpsM = 100; ///< a GPS fix this accurate wins over an older beacon
    static constexpr double usableBeaconS = 300; ///< a beacon position younger than this beats a poor fix
    static constexpr double minBeaconAccuracyM = 1.0;

    /// First rule that applies: beacon younger than 10 s; GPS with accuracy ≤ 100 m; beacon
    /// younger than 300 s; otherwise GPS when there is one, else the beacon (possibly nothing).
    [[nodiscard]] static std::optional<MyLocation> choose(
        const std::optional<MyLocation> &beacon, const std::optional<MyLocation> &gps, double now);

    /// A platform fix as a position. A fix with negative accuracy (the platform's "invalid"
    /// marker) or with coordinates or accuracy that are not finite or out of range gives nothing:
    /// it must never become the current position.
    [[nodiscard]] static std::optional<MyLocation> fromFix(
        double lat, double lon, double horizontalAccuracy, double t);

    /// A beacon estimate as a position: accuracy = the spread, at least 1 m (1 m when the spread
    /// is not a number). Estimates with coordinates that are not finite give nothing.
    [[nodiscard]] static std::optional<MyLocation> fromEstimate(
        const PositionEstimate &estimate, MyLocation::Source source, double t);
};

} // namespace qvn
