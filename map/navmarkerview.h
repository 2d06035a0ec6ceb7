// SPDX-License-Identifier: MIT
#pragma once

#include "map/navfriendinfo.h"
#include "map/navmarker.h"
#include "platform/map/mapannotation.h"

#include <QColor>
#include <functional>

namespace qvn {

/// The system map's picture of one scene marker, as an annotation at the marker's coordinate.
///
/// Images by kind: me → the own dot; friend → the parchment name marker in the parchment theme,
/// else the friend pin (white ring, first name as caption, 40 points); pin → the pin with its
/// symbol (54 points); footstep → the footprint in `accent`, 14 points; transition → the
/// floor-change badge; selected → the large "mappin" pin; routeEnd → the large
/// "flag.checkered" pin (65 points). Pins stand on their tip: centre offset
/// h/2 − (0.9375 (h − 10) + 5) for an image h points high. Footsteps turn with the map (their
/// bearing from north, whatever the camera's heading now) and, like transitions, take no taps.
/// z priority 1000 for me and friends, 500 for the rest. Main thread (images are drawn).
class NavMarkerView
{
public:
    struct Context
    {
        bool dark = false;
        bool parchment = false;
        QColor accent; ///< resolved for `dark` and `parchment`
        /// Friend details by user id; without it a friend shows as "Friend", idle, not live.
        std::function<NavFriendInfo(const QString &userId)> friendInfo;
    };

    [[nodiscard]] static map::MapAnnotation annotation(const NavMarker &marker, const Context &context);
    [[nodiscard]] static double pinCentreOffset(double imageHeight);
};

} // namespace qvn
