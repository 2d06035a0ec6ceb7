// SPDX-License-Identifier: MIT
#pragma once

#include "core/geo/metresperdegree.h"

#include <algorithm>
#include <cmath>

namespace qvn::geo {

/// The diameter of the sphere the great-circle distances are measured on, in metres.
inline constexpr double kEarthDiameterM = 12'742'000.0;

/// The great-circle distance in metres between two points given in degrees (WGS 84), by the
/// haversine formula on a sphere of kEarthDiameterM: with Δφ and Δλ the differences of `to`
/// minus `from` converted to radians, a = sin²(Δφ/2) + cos φ1 · cos φ2 · sin²(Δλ/2) and the
/// distance D · atan2(√a, √(1 − a)). Rounding can leave `a` a hair outside 0…1, so it is clamped
/// there; coordinates that are not finite give NaN. Pure; any thread.
[[nodiscard]] inline double haversineMetres(double fromLon, double fromLat, double toLon, double toLat)
{
    const double phi1 = radians(fromLat);
    const double phi2 = radians(toLat);
    const double halfDPhi = std::sin(radians(toLat - fromLat) / 2);
    const double halfDLambda = std::sin(radians(toLon - fromLon) / 2);
    const double a = halfDPhi * halfDPhi + std::cos(phi1) * std::cos(phi2) * halfDLambda * halfDLambda;
    if (std::isnan(a))
        return a;
    const double clamped = std::clamp(a, 0.0, 1.0);
    return kEarthDiameterM * std::atan2(std::sqrt(clamped), std::sqrt(1 - clamped));
}

} // namespace qvn::geo
