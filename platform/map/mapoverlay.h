// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcolor.h"
#include "platform/map/mapcoordinate.h"

#include <QList>
#include <cstdint>

namespace qvn::map {

/// Identifies an overlay inside one map view; 0 is never given out.
using MapOverlayId = std::uint64_t;

/// The heights overlays are drawn at: the base map's own fills and lines (under everything,
/// written by MapView::setBaseMap), above the base map's roads (under its labels), and above its
/// labels. Each level draws its overlays in the order they were added.
enum class MapOverlayLevel { Base, AboveRoads, AboveLabels };

/// A polygon (filled, optionally outlined) or a polyline (stroked) in coordinates, with its look.
/// Widths and dash lengths are in view points, whatever the zoom. Plain value.
struct MapOverlay
{
    enum class Kind { Polygon, Polyline };

    Kind kind = Kind::Polygon;
    /// Polygon: the outer ring first, then holes (rings need not repeat their first point).
    /// Polyline: one ring, the line's points.
    QList<QList<MapCoordinate>> rings;
    MapColor fill; ///< polygons only; transparent draws no fill
    MapColor stroke; ///< transparent draws no outline or line
    double lineWidth = 1.0;
    /// Alternating on and off lengths in points; empty for a solid stroke.
    QList<double> dashPattern;
    bool roundCaps = false; ///< polylines: half-disc ends
    bool roundJoins = false; ///< discs at the corners, so wide bends have no notch
    /// Place inside its level: higher draws above lower, equal values in the order of adding. A
    /// caller that replaces one group of overlays (a style layer) keeps the group's place so.
    double order = 0;

    [[nodiscard]] static MapOverlay polygon(
        QList<QList<MapCoordinate>> rings, MapColor fill, MapColor stroke, double lineWidth)
    {
        MapOverlay o;
        o.kind = Kind::Polygon;
        o.rings = std::move(rings);
        o.fill = fill;
        o.stroke = stroke;
        o.lineWidth = lineWidth;
        return o;
    }
    [[nodiscard]] static MapOverlay polyline(QList<MapCoordinate> points, MapColor stroke, double lineWidth)
    {
        MapOverlay o;
        o.kind = Kind::Polyline;
        o.rings = { std::move(points) };
        o.stroke = stroke;
        o.lineWidth = lineWidth;
        return o;
    }
};

} // namespace qvn::map
