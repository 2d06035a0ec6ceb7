// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QString>
#include <optional>

namespace qvn {

/// How far a place is on foot from a reference point, as the place card and the detail sheet
/// show it. Pure functions over values; QtCore only; any thread.

/// Walking speed the minutes assume, metres per second.
inline constexpr double kWalkSpeedMps = 1.25;

/// Metres from `ref` to (`lon`, `lat`) on the local plane: 111320 · cos(mean latitude) per
/// degree of longitude, 111132 per degree of latitude. None when either coordinate is absent
/// or any number is not finite or off the globe.
[[nodiscard]] std::optional<double> walkDistanceM(
    NavLonLat ref, std::optional<double> lon, std::optional<double> lat);

struct WalkFact
{
    QString symbol; ///< "figure.walk"
    QString text; ///< "120 m · 2 min walk"
    friend bool operator==(const WalkFact &, const WalkFact &) = default;
};

/// The walking fact for a place at (`lon`, `lat`) seen from `ref`: the distance text
/// (`formatDistance`) and the minutes at 1.25 m/s, rounded half away from zero and at least 1
/// (the same point is a 1 min walk). None without a distance (see `walkDistanceM`).
[[nodiscard]] std::optional<WalkFact> walkFact(
    NavLonLat ref, std::optional<double> lon, std::optional<double> lat);

} // namespace qvn
