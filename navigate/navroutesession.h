// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "core/types/routedto.h"

#include <QString>
#include <optional>

namespace qvn {

/// The route shown on the navigate map: where it goes (the destination as it was asked for),
/// where it starts, and the route itself. Degrees. A plain value; the model announces every
/// write of it, so it needs no equality.
struct NavRouteSession
{
    Destination destination;
    NavLonLat start;
    std::optional<QString> startLevel; ///< none outdoors
    QString startLabel; ///< e.g. "Map centre"
    RouteDTO route;
    bool viaServer = false; ///< the server planned it, not the phone
};

/// The last route request, kept to repeat it.
struct NavRouteRequest
{
    Destination d;
    NavLonLat start;
    std::optional<QString> startLevel;
    QString startLabel;
};

} // namespace qvn
