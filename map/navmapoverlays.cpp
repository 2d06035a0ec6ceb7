// SPDX-License-Identifier: MIT
#include "map/navmapoverlays.h"

namespace qvn {

using map::MapColor;
using map::MapCoordinate;
using map::MapOverlay;

// Turns scene shapes into map overlays in two steps. The list builders first make plain records
// and drop shapes with too few points; the render overloads then give each record its colours,
// widths and dashes. No state is kept between calls, and the order of the route list carries its
// stacking, so callers have to preserve it.
MapColor NavMapOverlays::mapColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return { float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(rgb.alphaF()) };
}

std::optional<QList<QList<MapCoordinate>>> NavMapOverlays::rings(const NavPolygon &polygon)
{
    // Tested before the loop because the first ring in the result is taken as the outline: merely
    // skipping a short outer ring would put the first hole in its place.
    if (polygon.isEmpty() || polygon.front().size() < 3)
        return std::nullopt;
    QList<QList<MapCoordinate>> out;
    for (const NavRing &ring : polygon) {
        if (ring.size() < 3)
            continue; // a degenerate hole: the polygon is drawn without it
        QList<MapCoordinate> points;
        points.reserve(ring.size());
        for (const NavLonLat &p : ring)
            points.append(coordinate(p));
        out.append(std::move(points));
    }
    return out;
}

QList<NavUnitPolygon> NavMapOverlays::unitPolygons(const QList<NavUnitShape> &units)
{
    QList<NavUnitPolygon> out;
    for (const NavUnitShape &unit : units) {
        for (const NavPolygon &polygon : unit.polygons) {
            // Each polygon gets its own record, so a unit with three polygons, one of them with a
            // two-point outer ring, gives two records sharing one unitId.
            if (std::optional<QList<QList<MapCoordinate>>> r = rings(polygon))
                out.append({ unit.id, unit.fill, unit.stroke, std::move(*r),
                    unit.selected ? NavUnitShape::kSelectedOutline : 0.6 });
        }
    }
    return out;
}

QList<NavBuildingPolygon> NavMapOverlays::buildingPolygons(const QList<NavBuildingShape> &shapes)
{
    QList<NavBuildingPolygon> out;
    for (const NavBuildingShape &shape : shapes) {
        for (const NavPolygon &polygon : shape.polygons) {
            if (std::optional<QList<QList<MapCoordinate>>> r = rings(polygon))
                out.append({ std::move(*r) });
        }
    }
    return out;
}

QList<NavRoutePolyline> NavMapOverlays::routePolylines(
    const QList<NavLine> &lines, const QList<NavLine> &dimmedLines, bool parchment)
{
    // The parchment theme draws the same line (its footprints walk on top of it): footprints
    // alone are too sparse to read as a way, and the vector map draws the line there too.
    Q_UNUSED(parchment);
    QList<NavRoutePolyline> out;
    const auto points = [](const NavLine &line) {
        QList<MapCoordinate> p;
        p.reserve(line.size());
        for (const NavLonLat &c : line)
            p.append(coordinate(c));
        return p;
    };
    for (const NavLine &line : dimmedLines) {
        if (line.size() >= 2)
            out.append({ NavRoutePolyline::Style::dimmed, points(line) });
    }
    for (const NavLine &line : lines) {
        if (line.size() < 2)
            continue;
        // Casing and line are added in pairs, so two routes give casing, line, casing, line; where
        // they cross, the second casing separates the second line from the first.
        out.append({ NavRoutePolyline::Style::casing, points(line) });
        out.append({ NavRoutePolyline::Style::line, points(line) });
    }
    return out;
}

MapOverlay NavMapOverlays::render(const NavUnitPolygon &polygon)
{
    return MapOverlay::polygon(
        polygon.rings, mapColor(polygon.fillColor), mapColor(polygon.strokeColor), polygon.lineWidth);
}

MapOverlay NavMapOverlays::render(const NavBuildingPolygon &polygon, const QColor &accent)
{
    // The same accent serves twice: at 0.08 alpha for the fill, so the map beneath shows through,
    // and unchanged for the outline.
    MapOverlay o
        = MapOverlay::polygon(polygon.rings, mapColor(accent).withAlpha(0.08f), mapColor(accent), 1.6);
    o.roundJoins = true;
    return o;
}

MapOverlay NavMapOverlays::render(const NavRoutePolyline &line, const QColor &accent)
{
    MapOverlay o;
    switch (line.style) {
    case NavRoutePolyline::Style::casing:
        o = MapOverlay::polyline(line.points, MapColor::fromRgb(0xffffff), 10);
        break;
    case NavRoutePolyline::Style::line:
        // At 6 wide over the casing's 10, the line leaves a white edge of 2 on either side.
        o = MapOverlay::polyline(line.points, mapColor(accent), 6);
        break;
    case NavRoutePolyline::Style::dimmed:
        o = MapOverlay::polyline(line.points, mapColor(accent).withAlpha(0.35f), 4);
        // The round caps set below extend every dash by half the line width at both ends, so the
        // visible gaps are shorter than the pattern says.
        o.dashPattern = { 2, 6 };
        break;
    }
    // Set after the switch because each case assigns a whole new overlay to o, which would discard
    // flags set earlier.
    o.roundCaps = o.roundJoins = true;
    return o;
}

} // namespace qvn
