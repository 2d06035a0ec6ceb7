// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/navme.h"
#include "map/navbuildingshape.h"
#include "map/navcameracommand.h"
#include "map/navedgeinsets.h"
#include "map/navfloorslab.h"
#include "map/navfollow.h"
#include "map/navmarker.h"
#include "map/navunitshape.h"

#include <QColor>
#include <QList>
#include <optional>

namespace qvn {

/// A polyline of the route, degrees.
using NavLine = QList<NavLonLat>;

/// Every observed field of a `MapScene` (plus the visible region), as one plain value: what a
/// snapshot holds and what `MapScene::applyState` writes. Colours keep their alpha.
struct MapSceneState
{
    /// The system grey a scene's floor-stack colours start with.
    static inline const QColor kSystemGrey { 0x8E, 0x8E, 0x93 };

    QList<NavUnitShape> units;
    qint64 unitsRevision = 0;
    QList<NavLine> routeLines;
    QList<NavLine> routeDimmedLines;
    qint64 routeRevision = 0;
    QList<NavMarker> markers;
    qint64 markersRevision = 0;
    std::optional<NavMe> me;
    bool guiding = false;
    std::optional<NavFollow> follow;
    std::optional<NavCameraCommand> camera;
    QList<NavFloorSlab> floorStack;
    NavRing floorStackFootprint;
    QColor floorStackSlabColor = kSystemGrey;
    QColor floorStackGlowColor = kSystemGrey;
    double floorStackBottomInset = 0; ///< points
    QList<NavPolygon> floorStackTarget;
    qint64 floorStackRevision = 0;
    QList<NavBuildingShape> buildingShapes;
    qint64 buildingShapesRevision = 0;
    NavBuildingsMode buildingsMode = NavBuildingsMode::full;
    bool marauder = false;
    bool dark = false;
    NavEdgeInsets edgeInsets;
    NavLonLat visibleCenter;
    double visibleZoom = 17;
};

/// The scene's colour equality: the same 8-bit red, green, blue and alpha (the precision a
/// snapshot keeps), whatever colour model the values were given in.
[[nodiscard]] inline bool sameColor(const QColor &a, const QColor &b)
{
    return a.rgba() == b.rgba();
}

} // namespace qvn
