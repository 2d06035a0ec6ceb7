// SPDX-License-Identifier: MIT
#include "platform/map/basemapreader.h"

#include "platform/mapstyle/geojsonsource.h"

namespace qvn::map {

namespace {

using mapstyle::StyleFeature;
using mapstyle::StyleLine;
using mapstyle::StylePoint;
using Ring = QList<MapCoordinate>;

/// Nothing when the position lies outside the web-mercator band the view can draw.
std::optional<MapCoordinate> coordinate(const StylePoint &p)
{
    const MapCoordinate c { p.y, p.x };
    return c.isValid() ? std::optional(c) : std::nullopt;
}

/// The line's coordinates; nothing when one of them cannot be drawn or fewer than `minimum` are left.
std::optional<Ring> ring(const StyleLine &line, std::size_t minimum)
{
    if (line.size() < minimum)
        return std::nullopt;
    Ring out;
    out.reserve(qsizetype(line.size()));
    for (const StylePoint &p : line) {
        const auto c = coordinate(p);
        if (!c)
            return std::nullopt;
        out.append(*c);
    }
    return out;
}

/// Outer ring then the usable holes, each closed; nothing when the outer ring is unusable.
std::optional<QList<Ring>> polygon(const mapstyle::StylePolygon &rings)
{
    QList<Ring> parts;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const auto r = ring(rings[i], 4);
        if (r && r->first() == r->last())
            parts.append(*r);
        else if (i == 0)
            return std::nullopt;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

/// Appends the drawable pieces of one feature; returns false when it gives none.
bool appendFeature(const StyleFeature &feature, BaseMap &map)
{
    BaseMapFeature base;
    base.layer = feature.properties.value(u"layer").toString();
    if (base.layer.isEmpty())
        return false;
    base.featureClass = feature.properties.value(u"class").toString();
    base.name = feature.properties.value(u"name:de").toString();
    if (base.name.isEmpty())
        base.name = feature.properties.value(u"name").toString();

    const qsizetype before = map.features.size();
    const auto add = [&](BaseMapFeature::Geometry geometry, QList<Ring> parts) {
        BaseMapFeature piece = base;
        piece.geometry = geometry;
        piece.parts = std::move(parts);
        map.features.append(std::move(piece));
    };
    for (const StylePoint &p : feature.geometry.points) {
        if (const auto c = coordinate(p))
            add(BaseMapFeature::Geometry::Point, { { *c } });
    }
    for (const StyleLine &line : feature.geometry.lines) {
        if (auto r = ring(line, 2))
            add(BaseMapFeature::Geometry::Line, { std::move(*r) });
    }
    for (const mapstyle::StylePolygon &rings : feature.geometry.polygons) {
        if (auto parts = polygon(rings))
            add(BaseMapFeature::Geometry::Polygon, std::move(*parts));
    }
    return map.features.size() > before;
}

} // namespace

std::optional<BaseMap> BaseMapReader::read(const QByteArray &bytes)
{
    const mapstyle::GeoJsonSource source = mapstyle::GeoJsonSource::read(bytes);
    if (!source.featureCollection)
        return std::nullopt;
    if (source.features.size() + std::size_t(source.skippedFeatures) > std::size_t(kMaxFeatures))
        return std::nullopt;
    BaseMap map;
    map.skipped = source.skippedFeatures;
    for (const StyleFeature &feature : source.features) {
        if (!appendFeature(feature, map))
            ++map.skipped;
    }
    return map;
}

} // namespace qvn::map
