// SPDX-License-Identifier: MIT
#include "navigate/campusframe.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Finds the box round all building outlines by widening two corners point by point, skipping
// unusable points, so a single bad coordinate cannot stretch the frame.
std::optional<QList<NavLonLat>> campusFrame(const QList<NavBuildingShape> &buildings)
{
    std::optional<NavLonLat> low, high;
    for (const NavBuildingShape &building : buildings) {
        for (const NavPolygon &polygon : building.polygons) {
            for (const NavRing &ring : polygon) {
                for (const NavLonLat &p : ring) {
                    if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || std::abs(p.lon) > 180
                        || std::abs(p.lat) > 85)
                        continue;
                    // The first usable point is compared with itself and so becomes both corners.
                    low = NavLonLat { std::min(low ? low->lon : p.lon, p.lon),
                        std::min(low ? low->lat : p.lat, p.lat) };
                    high = NavLonLat { std::max(high ? high->lon : p.lon, p.lon),
                        std::max(high ? high->lat : p.lat, p.lat) };
                }
            }
        }
    }
    // Both corners are set together, so testing one covers the other.
    if (!low)
        return std::nullopt;
    return QList<NavLonLat> { *low, *high };
}

} // namespace qvn
