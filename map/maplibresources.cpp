// SPDX-License-Identifier: MIT
#include "map/maplibresources.h"

#include "map/mapgeometry.h"
#include "ui/themecolor.h"

namespace qvn {

using mapstyle::StyleFeature;
using mapstyle::StyleGeometryType;
using mapstyle::StyleLine;
using mapstyle::StylePolygon;
using mapstyle::StyleProperties;
using mapstyle::StyleValue;
namespace ShapeRules = mapstyle::StyleShapeRules;

namespace {

// Turns scene shapes into style features, each a geometry with named properties. The public
// builders share one path: helpers drop positions off the globe and the lines and rings that
// become too short, then append leaves out a feature whose geometry kept nothing. A result can
// therefore hold fewer features than its input has shapes, and indexes into the two need not
// match. The two floor-stack builders ask the same gate, isStackOn, so they switch on and off
// together. Nothing is kept between calls.
const QString kCorridor = QStringLiteral("corridor");

StyleValue text(const QString &value)
{
    return StyleValue::fromString(value);
}

StyleValue styleNumber(double value)
{
    return StyleValue::fromNumber(value);
}

/// The positions of `points` that lie on the globe; empty when fewer than `minimum` do.
StyleLine lineOf(const QList<NavLonLat> &points, std::size_t minimum)
{
    StyleLine line;
    line.reserve(std::size_t(points.size()));
    for (const NavLonLat &p : points) {
        if (ShapeRules::isOnGlobe(p.lon, p.lat))
            line.push_back({ p.lon, p.lat });
    }
    // The count is taken after the filter. With a minimum of 2, a line of two points with one off
    // the globe keeps one and comes back empty, which callers read as "leave it out".
    if (line.size() < minimum)
        line.clear();
    return line;
}

/// Appends `polygon` when its outer ring holds; holes too short are left out.
void appendPolygon(std::vector<StylePolygon> &polygons, const NavPolygon &polygon)
{
    StylePolygon rings;
    // Ring 0 is the outer ring and the others are holes, so the index decides whether a ring that
    // fails ends the polygon or is merely skipped.
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        StyleLine ring = lineOf(polygon[i], ShapeRules::minRingPositions);
        if (ring.empty()) {
            if (i == 0)
                return; // without its outer ring, the holes mean nothing
            continue;
        }
        rings.push_back(std::move(ring));
    }
    // Only a polygon without any ring gets here with nothing collected, since a failed outer ring
    // has already returned.
    if (!rings.empty())
        polygons.push_back(std::move(rings));
}

/// Appends a feature of `geometry` and `properties` unless the geometry kept no part.
void append(MapLibreSources::Features &features, mapstyle::StyleGeometry geometry, StyleProperties properties,
    mapstyle::StyleValue id = {})
{
    if (geometry.isEmpty())
        return;
    StyleFeature feature;
    feature.id = std::move(id);
    feature.properties = std::move(properties);
    feature.geometry = std::move(geometry);
    features.push_back(std::move(feature));
}

mapstyle::StyleGeometry polygonsOf(const QList<NavPolygon> &polygons)
{
    mapstyle::StyleGeometry geometry;
    geometry.type = StyleGeometryType::polygon;
    for (const NavPolygon &polygon : polygons)
        appendPolygon(geometry.polygons, polygon);
    return geometry;
}

mapstyle::StyleGeometry pointOf(const NavLonLat &point)
{
    mapstyle::StyleGeometry geometry;
    geometry.type = StyleGeometryType::point;
    // A point off the globe leaves the geometry empty, and append then drops the feature, so
    // callers need no check of their own.
    if (ShapeRules::isOnGlobe(point.lon, point.lat))
        geometry.points.push_back({ point.lon, point.lat });
    return geometry;
}

mapstyle::StyleGeometry lineGeometryOf(const NavLine &line)
{
    mapstyle::StyleGeometry geometry;
    geometry.type = StyleGeometryType::lineString;
    if (StyleLine kept = lineOf(line, ShapeRules::minLinePositions); !kept.empty())
        geometry.lines.push_back(std::move(kept));
    return geometry;
}

} // namespace

double MapLibreSources::unitHeight(const NavUnitShape &unit)
{
    // Tested before the type, so a ghost corridor is flat as well and does not get 0.3.
    if (unit.ghost)
        return 0;
    return unit.typeKey == kCorridor ? 0.3 : 3.0;
}

MapLibreSources::Features MapLibreSources::units(const QList<NavUnitShape> &units)
{
    Features features;
    features.reserve(std::size_t(units.size()));
    for (const NavUnitShape &unit : units) {
        std::vector<StyleProperties::Entry> properties { { QStringLiteral("id"), text(unit.id) },
            { QStringLiteral("fill"), text(ThemeColor::hexString(unit.fill)) },
            { QStringLiteral("stroke"), text(ThemeColor::hexString(unit.stroke)) },
            { QStringLiteral("type_key"), text(unit.typeKey) },
            { QStringLiteral("ghost"), StyleValue::fromBool(unit.ghost) },
            { QStringLiteral("h"), styleNumber(unitHeight(unit)) }, { QStringLiteral("b"), styleNumber(0) } };
        // An unselected unit has no "w" entry at all, rather than one of 0.
        if (unit.selected)
            properties.push_back({ QStringLiteral("w"), styleNumber(NavUnitShape::kSelectedOutline) });
        if (unit.label && unit.typeKey != kCorridor)
            properties.push_back({ QStringLiteral("label"), text(*unit.label) });
        append(features, polygonsOf(unit.polygons), StyleProperties(std::move(properties)));
    }
    return features;
}

MapLibreSources::Features MapLibreSources::route(const QList<NavLine> &lines)
{
    Features features;
    for (const NavLine &line : lines)
        append(features, lineGeometryOf(line), {});
    return features;
}

MapLibreSources::Features MapLibreSources::buildings(const QList<NavBuildingShape> &buildings)
{
    Features features;
    for (const NavBuildingShape &b : buildings) {
        // The sort key is the negated area: 500 m² gives -500 and 200 m² gives -200, so the larger
        // building comes first in ascending order.
        std::vector<StyleProperties::Entry> entries { { QStringLiteral("code"), text(b.code) },
            { QStringLiteral("area"), styleNumber(b.areaM2) },
            { QStringLiteral("sort"), styleNumber(-b.areaM2) } };
        if (b.name)
            entries.push_back({ QStringLiteral("name"), text(*b.name) });
        const StyleProperties properties(std::move(entries));
        // One id for both: the name point labels its outline, and its label stays inside it.
        append(features, polygonsOf(b.polygons), properties, text(b.code));
        // Does not depend on the outline: a building whose polygons were all dropped still gets
        // its name point, provided that point lies on the globe.
        append(features, pointOf(b.labelAt), properties, text(b.code));
    }
    return features;
}

bool MapLibreSources::isStackOn(const FloorStack &stack)
{
    // The footprint test also guarantees that floorStackFoot finds a first and a last point to
    // compare.
    return stack.slabs.size() >= 2 && stack.footprint.size() >= 3;
}

MapLibreSources::Features MapLibreSources::floorStack(const FloorStack &stack)
{
    Features features;
    if (!isStackOn(stack))
        return features;
    const QString glow = ThemeColor::hexString(stack.glowColor);
    const QString slab = ThemeColor::hexString(stack.slabColor);
    // One outer ring without holes, used for each slab and for the glows around the current one.
    const QList<NavPolygon> footprint { NavPolygon { stack.footprint } };
    // Adds one extruded feature between base and top, in metres. The caller's extra entries come
    // first and the four common ones follow. Polygons that keep no part add nothing.
    auto block = [&features](const QList<NavPolygon> &polygons, const char *kind, const QString &color,
                     double base, double top, std::vector<StyleProperties::Entry> extra = {}) {
        extra.push_back({ QStringLiteral("kind"), text(QString::fromLatin1(kind)) });
        extra.push_back({ QStringLiteral("color"), text(color) });
        extra.push_back({ QStringLiteral("base"), styleNumber(base) });
        extra.push_back({ QStringLiteral("top"), styleNumber(top) });
        append(features, polygonsOf(polygons), StyleProperties(std::move(extra)));
    };
    for (const NavFloorSlab &s : stack.slabs) {
        block(footprint, s.current ? "current" : "slab", s.current ? glow : slab, s.base, s.top,
            { { QStringLiteral("level_id"), text(s.levelId) }, { QStringLiteral("name"), text(s.name) } });
        // Glows, column and room belong to the current slab; a stack with none marked consists of
        // plain slabs alone.
        if (!s.current)
            continue;
        // The lower glow spans 1.8 to 0.6 m under the slab and is cut off at the ground. A base of
        // 3 gives 1.2 to 2.4, a base of 1 gives 0 to 0.4, and a base of 0 would end at -0.6, so it
        // gets none.
        if (s.base - 0.6 > 0.1)
            block(footprint, "glow", glow, std::max(s.base - 1.8, 0.0), s.base - 0.6);
        // Matters only for slabs below ground: a top of -1 gives a glow from 0 to 0.8, while a top
        // of -3 would end at -1.2 and gets none.
        if (s.top + 1.8 > 0.1)
            block(footprint, "glow", glow, std::max(s.top + 0.6, 0.0), s.top + 1.8);
        // The tests below go from list to polygon to ring, because front() needs a non-empty
        // container at each level.
        NavLonLat centre;
        // A first ring without points has no centroid (it would read as 0°, 0°).
        if (!stack.target.isEmpty() && !stack.target.front().isEmpty()
            && !stack.target.front().front().isEmpty())
            centre = ringCentroid(stack.target.front().front());
        else if (const auto span = MapGeometry::coordinateSpan(stack.footprint))
            centre = span->centre;
        // The column starts at the ground, not at the slab, so it runs through the floors
        // underneath; with a slab top of 6 it ends at 24. 2.2 is half its side. It shares the kind
        // "current" with the slab but has no level id or name.
        block({ NavPolygon { MapGeometry::squareRing(centre.lon, centre.lat, 2.2) } }, "current", glow, 0,
            s.top + 18);
        if (!stack.target.isEmpty())
            block(stack.target, "room", glow, s.top, s.top + 7);
    }
    return features;
}

MapLibreSources::Features MapLibreSources::floorStackFoot(const FloorStack &stack)
{
    Features features;
    if (!isStackOn(stack))
        return features;
    // A copy, so closing the ring leaves the caller's footprint as it was.
    NavRing ring = stack.footprint;
    // A ring that already ends where it starts stays as it is; four open corners become five
    // positions.
    if (!(ring.back() == ring.front()))
        ring.append(ring.front());
    append(features, polygonsOf({ NavPolygon { ring } }), {});
    return features;
}

} // namespace qvn
