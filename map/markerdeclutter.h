// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navmarker.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qvn {

/// Keeps the map's pins and friends from hiding one another at the zoom shown. Markers that
/// would overlap on screen are gathered round the first of them (in the scene's order):
///
/// - when zooming in far enough would part them, they become one group marker (`NavMarker::Group`,
///   id "group-" + the first member's id, at the members' mean, titled with their titles) that
///   counts them; tapping it frames the members (`groups` holds their coordinates);
/// - when they stand on one spot (still overlapping at `kMaxZoom`: friends in one room, two
///   places at one address), each keeps its own marker, fanned out on a circle around that spot
///   just wide enough that neighbours no longer overlap, so every one stays visible and tappable.
///
/// Only pins and friends gather, each kind with its own; the own position, the selected place,
/// the route's end, footprints and floor changes are never moved or merged. Distances are taken
/// in the web-mercator points of `zoom` (the zoom the map shows); a zoom or coordinate that is
/// not finite leaves the markers as they are. Pure function.
struct MarkerDeclutter
{
    /// Two markers nearer than this (points) overlap: a pin's head is 44 points across.
    static constexpr double kOverlapPoints = 44;
    /// The map's highest zoom: markers still overlapping there can only be fanned out.
    static constexpr double kMaxZoom = 21;
    /// Id prefix of a group marker.
    static constexpr char16_t kGroupPrefix[] = u"group-";

    struct Result
    {
        /// The markers to draw: the input's order, each group where its first member stood.
        QList<NavMarker> markers;
        /// Per group marker id, the coordinates of its members (what a tap on it frames).
        QHash<QString, QList<NavLonLat>> groups;
    };

    [[nodiscard]] static Result declutter(const QList<NavMarker> &markers, double zoom);
};

} // namespace qvn
