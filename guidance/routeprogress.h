// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidecoord.h"
#include "guidance/guidelevelchange.h"

#include <QString>
#include <optional>

namespace qvn {

/// Where the user is along a route, as the route progress tracker sees it. Distances in
/// metres along the guide path, times in seconds since 1970, angles in degrees from north.
struct RouteProgress
{
    double s = 0; ///< distance along the path
    double remainingM = 0; ///< max(length − s, 0)
    int stepIndex = 0; ///< the current step
    std::optional<double> distToNextManeuver; ///< to the next step's anchor; absent on the last step
    std::optional<QString> activeLevelId; ///< level of the leg at s
    std::optional<double> offRouteSince; ///< first off-route fix's time, once the route counts as left
    bool arrived = false; ///< final: the tracker no longer moves afterwards
    double bearingAhead = 0; ///< route direction at s, 8 m ahead
    GuideCoord snapped; ///< the path's coordinate at s
    std::optional<double> distanceFromRoute; ///< offset of the last processed fix; absent if unmatched
    std::optional<GuideLevelChange> levelChange; ///< the lift or stairs the user is on or about to take
    bool frozen = false; ///< the last fix was rejected as too vague or too old

    bool isOffRoute() const { return offRouteSince.has_value(); }

    friend bool operator==(const RouteProgress &, const RouteProgress &) = default;
};

} // namespace qvn
