// SPDX-License-Identifier: MIT
#include "navigate/mapme.h"

#include <cmath>

namespace qvn {

std::optional<NavMe> mapMeFor(
    const std::optional<MyLocation> &position, std::optional<double> needleHeading, double now)
{
    if (!position)
        return std::nullopt;
    NavMe me;
    me.coordinate = NavLonLat { position->lon, position->lat };
    me.accuracyM = position->accuracyM;
    me.levelId = position->levelId;
    me.fixTime = position->timestamp - kReferenceDateOffset;
    me.stale = position->source != MyLocation::Source::Gps && now - position->timestamp > 30;
    if (needleHeading && std::isfinite(*needleHeading)) {
        // Even degrees keep small compass jitter from rewriting the dot (an equal value is
        // stored silently).
        double h = std::fmod(2 * std::round(*needleHeading / 2), 360.0);
        if (h < 0)
            h += 360;
        me.heading = h;
    }
    return me;
}

} // namespace qvn
