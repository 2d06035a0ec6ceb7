// SPDX-License-Identifier: MIT
#pragma once

// Degrees of longitude and latitude as metres on the ground near the campus (the flat maths of
// core/geo/metresperdegree.h with the mean latitude scale), and the checks the map's cameras and
// framing share.

#include "core/geo/metresperdegree.h"
#include "core/types/navlonlat.h"
#include "platform/map/mapcoordinate.h"

#include <cmath>

namespace qvn::mapunits {

inline constexpr double kMetresPerDegreeLat = geo::kMeanScale.latitude();
/// At the equator; times cos φ at latitude φ.
inline constexpr double kMetresPerDegreeLon = geo::MetresPerDegree::kLongitudeAtEquator;

/// Both coordinates are numbers (no NaN or infinity).
[[nodiscard]] inline bool isFiniteLonLat(NavLonLat p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat);
}

[[nodiscard]] inline NavLonLat lonLatOf(map::MapCoordinate c)
{
    return { c.longitude, c.latitude };
}

} // namespace qvn::mapunits
