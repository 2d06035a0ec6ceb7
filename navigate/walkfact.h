// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QString>
#include <optional>

namespace qvn {

/// The walking fact of a place's detail sheet for the point (`lon`, `lat`) seen from `from`
/// (the model's reference point), all degrees: distance on the local plane (111320 m per
/// degree of longitude at the mean latitude, 111132 m per degree of latitude) and minutes at
/// 1.25 m/s, rounded halves away from zero and at least 1 (the same point is "1 min walk"):
/// "120 m · 2 min walk". Nothing when either coordinate is missing or a number is not finite
/// or off the globe. Pure; any thread.
[[nodiscard]] std::optional<QString> walkFactText(
    NavLonLat from, std::optional<double> lon, std::optional<double> lat);

} // namespace qvn
