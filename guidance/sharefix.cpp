// SPDX-License-Identifier: MIT
#include "guidance/sharefix.h"

#include <cmath>
#include <numbers>

namespace qvn {

// Compares two fixes by distance on a flat plane and, separately, by level and building.
double ShareFix::distanceM(const ShareFix &a, const ShareFix &b)
{
    constexpr double radians = std::numbers::pi / 180.0;
    const double meanLat = (a.lat + b.lat) / 2 * radians;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it spans half
    // its length at the equator.
    const double x = (b.lon - a.lon) * radians * std::cos(meanLat);
    const double y = (b.lat - a.lat) * radians;
    return earthRadiusM * std::sqrt(x * x + y * y);
}

bool ShareFix::placeChanged(const ShareFix &a, const ShareFix &b)
{
    return a.levelId != b.levelId || a.building != b.building;
}

} // namespace qvn
