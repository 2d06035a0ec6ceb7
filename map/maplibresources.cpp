// SPDX-License-Identifier: MIT
#include "map/maplibresources.h"

#include "map/mapgeometry.h"
#include "ui/themecolor.h"

#include <QJsonObject>

namespace qvn {

namespace {

const QString kCorridor = QStringLiteral("corridor");

} // namespace

double MapLibreSources::unitHeight(const NavUnitShape &unit)
{
    if (unit.ghost)
        return 0;
    return unit.typeKey == kCorridor ? 0.3 : 3.0;
}

QByteArray MapLibreSources::units(const QList<NavUnitShape> &units)
{
    QList<QJsonObject> features;
    features.reserve(units.size());
    for (const NavUnitShape &unit : units) {
        QJsonObject properties { { "id", unit.id }, { "fill", ThemeColor::hexString(unit.fill) },
            { "stroke", ThemeColor::hexString(unit.stroke) }, { "type_key", unit.typeKey },
            { "ghost", unit.ghost }, { "h", unitHeight(unit) }, { "b", 0 } };
        if (unit.label && unit.typeKey != kCorridor)
            properties.insert(QStringLiteral("label"), *unit.label);
        features.append(geoJSONPolygonFeature(unit.polygons, properties));
    }
    return geoJSONFeatureCollectionData(features);
}

QByteArray MapLibreSources::route(const QList<NavLine> &lines)
{
    QList<QJsonObject> features;
    for (const NavLine &line : lines) {
        if (line.size() >= 2)
            features.append(geoJSONLineFeature(line, {}));
    }
    return geoJSONFeatureCollectionData(features);
}

QByteArray MapLibreSources::buildings(const QList<NavBuildingShape> &buildings)
{
    QList<QJsonObject> features;
    for (const NavBuildingShape &b : buildings) {
        QJsonObject properties { { "code", b.code }, { "area", b.areaM2 }, { "sort", -b.areaM2 } };
        if (b.name)
            properties.insert(QStringLiteral("name"), *b.name);
        if (!b.polygons.isEmpty())
            features.append(geoJSONPolygonFeature(b.polygons, properties));
        features.append(geoJSONPointFeature(b.labelAt, properties));
    }
    return geoJSONFeatureCollectionData(features);
}

bool MapLibreSources::isStackOn(const FloorStack &stack)
{
    return stack.slabs.size() >= 2 && stack.footprint.size() >= 3;
}

QByteArray MapLibreSources::floorStack(const FloorStack &stack)
{
    QList<QJsonObject> features;
    if (!isStackOn(stack))
        return geoJSONFeatureCollectionData(features);
    const QString glow = ThemeColor::hexString(stack.glowColor);
    const QString slab = ThemeColor::hexString(stack.slabColor);
    const QList<NavPolygon> footprint { NavPolygon { stack.footprint } };
    auto block = [&features](const QList<NavPolygon> &polygons, const char *kind, const QString &color,
                     double base, double top, QJsonObject extra = {}) {
        extra.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
        extra.insert(QStringLiteral("color"), color);
        extra.insert(QStringLiteral("base"), base);
        extra.insert(QStringLiteral("top"), top);
        features.append(geoJSONPolygonFeature(polygons, extra));
    };
    for (const NavFloorSlab &s : stack.slabs) {
        block(footprint, s.current ? "current" : "slab", s.current ? glow : slab, s.base, s.top,
            { { "level_id", s.levelId }, { "name", s.name } });
        if (!s.current)
            continue;
        if (s.base - 0.6 > 0.1)
            block(footprint, "glow", glow, std::max(s.base - 1.8, 0.0), s.base - 0.6);
        if (s.top + 1.8 > 0.1)
            block(footprint, "glow", glow, std::max(s.top + 0.6, 0.0), s.top + 1.8);
        NavLonLat centre;
        // A first ring without points has no centroid (it would read as 0°, 0°).
        if (!stack.target.isEmpty() && !stack.target.front().isEmpty()
            && !stack.target.front().front().isEmpty())
            centre = ringCentroid(stack.target.front().front());
        else if (const auto span = MapGeometry::coordinateSpan(stack.footprint))
            centre = span->centre;
        block({ NavPolygon { MapGeometry::squareRing(centre.lon, centre.lat, 2.2) } }, "current", glow, 0,
            s.top + 18);
        if (!stack.target.isEmpty())
            block(stack.target, "room", glow, s.top, s.top + 7);
    }
    return geoJSONFeatureCollectionData(features);
}

QByteArray MapLibreSources::floorStackFoot(const FloorStack &stack)
{
    if (!isStackOn(stack))
        return geoJSONFeatureCollectionData({});
    NavRing ring = stack.footprint;
    if (!(ring.back() == ring.front()))
        ring.append(ring.front());
    return geoJSONFeatureCollectionData({ geoJSONPolygonFeature({ NavPolygon { ring } }, {}) });
}

} // namespace qvn
