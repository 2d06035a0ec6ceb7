// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"
#include "platform/map/mapoverlay.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One room polygon of the system map, with the colours the navigation model chose.
struct NavUnitPolygon
{
    QString unitId;
    QColor fillColor = Qt::transparent;
    QColor strokeColor = Qt::transparent;
    QList<QList<map::MapCoordinate>> rings; ///< outer ring first, then holes
    double lineWidth = 0.6; ///< points; the selected room's is wider
};

/// One building footprint polygon.
struct NavBuildingPolygon
{
    QList<QList<map::MapCoordinate>> rings;
};

/// One route line in one of its three looks, drawn in this order of preference from below:
/// dimmed lines, then each casing under its line.
struct NavRoutePolyline
{
    enum class Style { casing, line, dimmed };
    Style style = Style::line;
    QList<map::MapCoordinate> points;
};

/// How the system map turns scene shapes into overlays and how each overlay is drawn. Rings:
/// the outer ring needs at least three points, else the polygon has no overlay; holes with
/// fewer than three points are dropped; lines need at least two points. Pure; any thread.
class NavMapOverlays
{
public:
    [[nodiscard]] static map::MapCoordinate coordinate(NavLonLat p) { return { p.lat, p.lon }; }
    /// The polygon's rings as map coordinates, or nothing when it has no usable outer ring.
    [[nodiscard]] static std::optional<QList<QList<map::MapCoordinate>>> rings(const NavPolygon &polygon);
    /// One per usable polygon of every unit, in scene order.
    [[nodiscard]] static QList<NavUnitPolygon> unitPolygons(const QList<NavUnitShape> &units);
    /// One per usable polygon of every building shape, in scene order.
    [[nodiscard]] static QList<NavBuildingPolygon> buildingPolygons(const QList<NavBuildingShape> &shapes);
    /// The route group: dimmed lines, then casing and line of every route line, in every theme
    /// (the parchment theme's footprints walk on top of the line).
    [[nodiscard]] static QList<NavRoutePolyline> routePolylines(
        const QList<NavLine> &lines, const QList<NavLine> &dimmedLines, bool parchment);

    /// The renderers; `accent` is the accent resolved for the map's appearance.
    [[nodiscard]] static map::MapOverlay render(const NavUnitPolygon &polygon);
    [[nodiscard]] static map::MapOverlay render(const NavBuildingPolygon &polygon, const QColor &accent);
    [[nodiscard]] static map::MapOverlay render(const NavRoutePolyline &line, const QColor &accent);

    [[nodiscard]] static map::MapColor mapColor(const QColor &color);
};

} // namespace qvn
