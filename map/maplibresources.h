// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"
#include "platform/mapstyle/stylefeature.h"

#include <QList>
#include <vector>

namespace qvn {

/// The features the vector map back end writes into the style's campus sources, each list
/// replacing the source's content (as values: nothing is written as GeoJSON text only to be read
/// back). Shapes keep to `mapstyle::StyleShapeRules`: positions off the globe, short lines and
/// rings, polygons without their outer ring and features left without a part are left out.
///
/// - "units": per unit, in scene order, its polygons with "id", "fill" and "stroke" (colour
///   texts "#RRGGBB"), "type_key", "ghost" (a JSON Boolean), "h" (0 for a ghost unit, else 0.3
///   for a corridor and 3.0 for any other room), "b" (0) and "label" (only for a labelled unit
///   that is no corridor); colours are texts, "ghost" a Boolean, heights numbers;
/// - "route" and "route-dim": one line per route line of at least two points, no properties;
/// - "buildings": per building a polygon feature (when it has polygons) and always a point at
///   its label point, both with "code", "area", "sort" (minus the area, so larger buildings
///   place their names first) and "name" when it has one, and the code as their feature id
///   (the name point labels the outline of the same id: its label stays inside it).
///
/// - "floorstack": per slab (bottom to top) its footprint polygon with "kind" ("current" or
///   "slab"), "color" (glow or slab colour), "base", "top", "level_id" and "name"; after the
///   current slab its glow below (when its top lies above 0.1 m), its glow above, the target
///   column (a 4.4 m square up to 18 m above the slab, over the target room's first ring's
///   centroid, else the footprint's box centre) and the target room raised 7 m over the slab
///   (when there is one);
/// - "floorstack-foot": the footprint ring, closed.
/// Both are empty while the stack is off (fewer than 2 slabs or 3 footprint points).
///
/// Pure functions; any thread.
struct MapLibreSources
{
    /// The floor-stack fields of a scene.
    struct FloorStack
    {
        QList<NavFloorSlab> slabs;
        NavRing footprint;
        QColor slabColor;
        QColor glowColor;
        QList<NavPolygon> target;
    };
    [[nodiscard]] static bool isStackOn(const FloorStack &stack);
    using Features = std::vector<mapstyle::StyleFeature>;
    [[nodiscard]] static Features floorStack(const FloorStack &stack);
    [[nodiscard]] static Features floorStackFoot(const FloorStack &stack);

    [[nodiscard]] static Features units(const QList<NavUnitShape> &units);
    [[nodiscard]] static Features route(const QList<NavLine> &lines);
    [[nodiscard]] static Features buildings(const QList<NavBuildingShape> &buildings);
    /// The extrusion top of a unit in metres.
    [[nodiscard]] static double unitHeight(const NavUnitShape &unit);
};

} // namespace qvn
