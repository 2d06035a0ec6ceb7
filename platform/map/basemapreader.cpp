// SPDX-License-Identifier: MIT
#include "platform/map/basemapreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvn::map {

namespace {

using Ring = QList<MapCoordinate>;

/// [lon, lat] (extra members such as an altitude are ignored); nothing when unusable.
std::optional<MapCoordinate> position(const QJsonValue &value)
{
    const QJsonArray pair = value.toArray();
    if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return std::nullopt;
    const MapCoordinate c { pair.at(1).toDouble(), pair.at(0).toDouble() };
    return c.isValid() ? std::optional(c) : std::nullopt;
}

std::optional<Ring> positions(const QJsonValue &value, qsizetype minimum)
{
    const QJsonArray array = value.toArray();
    if (array.size() < minimum)
        return std::nullopt;
    Ring ring;
    ring.reserve(array.size());
    for (const QJsonValue &v : array) {
        const auto c = position(v);
        if (!c)
            return std::nullopt;
        ring.append(*c);
    }
    return ring;
}

/// Outer ring then the usable holes; nothing when the outer ring is unusable.
std::optional<QList<Ring>> polygon(const QJsonValue &value)
{
    const QJsonArray rings = value.toArray();
    QList<Ring> parts;
    for (qsizetype i = 0; i < rings.size(); ++i) {
        auto ring = positions(rings.at(i), 4);
        const bool closed = ring && ring->first() == ring->last();
        if (closed)
            parts.append(*ring);
        else if (i == 0)
            return std::nullopt;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

/// Appends the drawable pieces of one feature; returns false when it gives none.
bool appendFeature(const QJsonObject &feature, BaseMap &map)
{
    const QJsonObject properties = feature.value(QStringLiteral("properties")).toObject();
    const QJsonObject geometry = feature.value(QStringLiteral("geometry")).toObject();
    BaseMapFeature base;
    base.layer = properties.value(QStringLiteral("layer")).toString();
    if (base.layer.isEmpty())
        return false;
    base.featureClass = properties.value(QStringLiteral("class")).toString();
    base.name = properties.value(QStringLiteral("name:de")).toString();
    if (base.name.isEmpty())
        base.name = properties.value(QStringLiteral("name")).toString();

    const QString type = geometry.value(QStringLiteral("type")).toString();
    const QJsonValue coordinates = geometry.value(QStringLiteral("coordinates"));
    const bool multi = type.startsWith(QStringLiteral("Multi"));
    const QString single = multi ? type.mid(5) : type;
    const QJsonArray pieces = multi ? coordinates.toArray() : QJsonArray { coordinates };
    const qsizetype before = map.features.size();
    for (const QJsonValue &piece : pieces) {
        BaseMapFeature f = base;
        if (single == u"Point") {
            const auto c = position(piece);
            if (!c)
                continue;
            f.geometry = BaseMapFeature::Geometry::Point;
            f.parts = { { *c } };
        } else if (single == u"LineString") {
            const auto line = positions(piece, 2);
            if (!line)
                continue;
            f.geometry = BaseMapFeature::Geometry::Line;
            f.parts = { *line };
        } else if (single == u"Polygon") {
            const auto rings = polygon(piece);
            if (!rings)
                continue;
            f.geometry = BaseMapFeature::Geometry::Polygon;
            f.parts = *rings;
        } else {
            return false;
        }
        map.features.append(std::move(f));
    }
    return map.features.size() > before;
}

} // namespace

std::optional<BaseMap> BaseMapReader::read(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject collection = document.object();
    const QJsonValue features = collection.value(QStringLiteral("features"));
    if (collection.value(QStringLiteral("type")).toString() != u"FeatureCollection" || !features.isArray())
        return std::nullopt;
    const QJsonArray array = features.toArray();
    if (array.size() > kMaxFeatures)
        return std::nullopt;
    BaseMap map;
    for (const QJsonValue &feature : array) {
        if (!appendFeature(feature.toObject(), map))
            ++map.skipped;
    }
    return map;
}

} // namespace qvn::map
