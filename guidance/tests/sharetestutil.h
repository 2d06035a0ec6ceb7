// SPDX-License-Identifier: MIT
#pragma once

// Fixes at exact distances for the location-sharing rules: a boundary such as "exactly 3 m"
// must be met by the computed distance itself, not by a rounding of it. The fixes lie on the
// equator, where latitudes near 0 are fine-grained enough for a distance to hit a round number
// of metres exactly.

#include "guidance/sharefix.h"

#include <cmath>
#include <numbers>

namespace qvn::test {

inline ShareFix shareFix(std::optional<QString> level = QStringLiteral("QHV.HG.1"),
    std::optional<QString> building = QStringLiteral("HG"))
{
    return ShareFix { 11.0, 0.0, std::move(level), std::move(building) };
}

/// `base` moved `metres` due north: the farthest such fix whose distance from `base` is at most
/// `metres`, which from the equator is exactly `metres`.
inline ShareFix northOf(const ShareFix &base, double metres)
{
    ShareFix out = base;
    out.lat = base.lat + metres / (ShareFix::earthRadiusM * std::numbers::pi / 180.0);
    while (ShareFix::distanceM(base, out) < metres)
        out.lat = std::nextafter(out.lat, 90.0);
    while (ShareFix::distanceM(base, out) > metres)
        out.lat = std::nextafter(out.lat, base.lat);
    return out;
}

} // namespace qvn::test
