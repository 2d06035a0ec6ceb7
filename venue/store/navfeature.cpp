// SPDX-License-Identifier: MIT
#include "venue/store/navfeature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace qvn {

namespace {

/// JSON numbers count as numbers, and so do true and false (as 1 and 0); text never does.
std::optional<double> numberValue(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

// A missing key and a value of another type both give nothing, so a numeric name is dropped, not
// converted.
std::optional<QString> textValue(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

/// [lon, lat, …] with both leading elements numbers.
std::optional<NavLonLat> readPoint(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.size() < 2)
        return std::nullopt;
    const auto lon = numberValue(array.at(0));
    const auto lat = numberValue(array.at(1));
    if (!lon || !lat)
        return std::nullopt;
    return NavLonLat { *lon, *lat };
}

QList<NavLonLat> readPoints(const QJsonArray &array)
{
    // A malformed element is dropped and its neighbours close up: [[0,0],["a",1],[2],[1,1]] gives
    // two points.
    QList<NavLonLat> points;
    points.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (auto point = readPoint(element))
            points.append(*point);
    }
    return points;
}

/// One polygon: every array element is a ring, other elements are dropped.
NavPolygon readPolygon(const QJsonArray &array)
{
    NavPolygon polygon;
    for (const QJsonValue &element : array) {
        // An array without usable points still becomes an empty ring and keeps its place among the
        // rings. An element that is not an array leaves no place behind.
        if (element.isArray())
            polygon.append(readPoints(element.toArray()));
    }
    return polygon;
}

// Returning nothing skips this one element and leaves the collection valid. `index` is the
// element's place in the file and serves only as the last resort for an id. The geometry type
// decides whether polygons, point or line is filled.
std::optional<NavFeature> readFeature(const QJsonObject &element, qsizetype index)
{
    if (element.isEmpty())
        return std::nullopt;
    const QJsonValue geometryValue = element.value(QLatin1StringView("geometry"));
    if (!geometryValue.isObject())
        return std::nullopt;
    const QJsonObject geometry = geometryValue.toObject();
    if (geometry.isEmpty())
        return std::nullopt;
    const QJsonValue typeValue = geometry.value(QLatin1StringView("type"));
    if (!typeValue.isString())
        return std::nullopt;
    const QString type = typeValue.toString();

    const QJsonValue propertiesValue = element.value(QLatin1StringView("properties"));
    // Properties are optional: anything but an object reads as an empty one, and the lookups below
    // then find nothing.
    const QJsonObject properties = propertiesValue.isObject() ? propertiesValue.toObject() : QJsonObject {};

    NavFeature feature;
    const QJsonValue ownId = element.value(QLatin1StringView("id"));
    // Text in the properties wins, then the feature's own text or number, then the position. With
    // 42 as own id and 17 in the properties, 17 is not text, so the id is "42".
    if (auto id = textValue(properties, QLatin1StringView("id")))
        feature.id = *id;
    else if (ownId.isString())
        feature.id = ownId.toString();
    else if (ownId.isDouble())
        feature.id = ownId.toVariant().toString(); // integers give their plain digits
    else
        feature.id = QStringLiteral("f") + QString::number(index);

    if (auto key = textValue(properties, QLatin1StringView("type_key")))
        feature.typeKey = *key;
    feature.name = textValue(properties, QLatin1StringView("name"));
    feature.code = textValue(properties, QLatin1StringView("code"));
    feature.useType = textValue(properties, QLatin1StringView("use_type"));
    // 12.7 gives 12. The range test must stay before the cast, because casting a double that
    // qint64 cannot hold is undefined behaviour.
    if (auto seats = numberValue(properties.value(QLatin1StringView("seats")))) {
        // Truncate toward zero; values outside the integer range are not seat counts.
        if (std::isfinite(*seats) && std::fabs(*seats) < 9.0e18)
            feature.seats = qint64(std::trunc(*seats));
    }
    feature.areaM2 = numberValue(properties.value(QLatin1StringView("area_m2")));

    const QJsonValue coordinates = geometry.value(QLatin1StringView("coordinates"));
    if (type == u"Polygon") {
        if (!coordinates.isArray())
            return std::nullopt;
        feature.polygons.append(readPolygon(coordinates.toArray()));
    } else if (type == u"MultiPolygon") {
        if (!coordinates.isArray())
            return std::nullopt;
        const QJsonArray polygons = coordinates.toArray();
        feature.polygons.reserve(polygons.size());
        for (const QJsonValue &polygon : polygons) {
            if (polygon.isArray())
                feature.polygons.append(readPolygon(polygon.toArray()));
        }
    } else if (type == u"Point") {
        if (!coordinates.isArray())
            return std::nullopt;
        feature.point = readPoint(coordinates);
        // A poi must have a point, so an unreadable one skips the feature. A line, by contrast, is
        // kept even when none of its points can be read.
        if (!feature.point)
            return std::nullopt;
        feature.kind = NavFeature::Kind::poi;
        // For a point, "kind" replaces the type key read above. For a line the same key goes to
        // `lineKind` and the type key stays.
        if (auto kind = textValue(properties, QLatin1StringView("kind")))
            feature.typeKey = *kind;
    } else if (type == u"LineString") {
        if (!coordinates.isArray())
            return std::nullopt;
        feature.kind = NavFeature::Kind::line;
        feature.line = readPoints(coordinates.toArray());
        feature.lineKind = textValue(properties, QLatin1StringView("kind"));
    } else {
        // The names are compared exactly, so "polygon" ends here as well as "MultiLineString".
        return std::nullopt;
    }
    return feature;
}

QJsonArray pointJson(const NavLonLat &point)
{
    // Longitude first, as `readPoint` expects. Qt writes a non-finite number as null, so such a
    // point is dropped when the text is read back.
    return QJsonArray { point.lon, point.lat };
}

QJsonArray pointsJson(const QList<NavLonLat> &points)
{
    QJsonArray array;
    for (const NavLonLat &point : points)
        array.append(pointJson(point));
    return array;
}

QJsonArray polygonJson(const NavPolygon &polygon)
{
    QJsonArray rings;
    for (const NavRing &ring : polygon)
        rings.append(pointsJson(ring));
    return rings;
}

QJsonObject featureJson(const QJsonObject &geometry, const QJsonObject &properties)
{
    // The order listed here does not reach the output, since QJsonObject keeps its keys sorted.
    return { { QStringLiteral("type"), QStringLiteral("Feature") },
        { QStringLiteral("properties"), properties }, { QStringLiteral("geometry"), geometry } };
}

} // namespace

QList<NavFeature> NavFeature::parseCollection(const QByteArray &bytes, bool *readable)
{
    // Cleared before the first early return, so each rejection below reports false without setting
    // the flag itself.
    if (readable)
        *readable = false;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject top = document.object();
    if (top.isEmpty())
        return {};
    const QJsonValue featuresValue = top.value(QLatin1StringView("features"));
    if (!featuresValue.isArray())
        return {};
    const QJsonArray elements = featuresValue.toArray();
    QList<NavFeature> features;
    features.reserve(elements.size());
    qsizetype index = 0;
    for (const QJsonValue &element : elements) {
        // One element that is not an object rejects the whole array.
        if (!element.isObject())
            return {};
        if (auto feature = readFeature(element.toObject(), index))
            features.append(std::move(*feature));
        // Skipped elements count too, so a fallback id names the place in the file: after two
        // unusable elements the third becomes "f2".
        ++index;
    }
    if (readable)
        *readable = true;
    return features;
}

std::optional<NavLonLat> NavFeature::center() const
{
    if (point)
        return point;
    if (!polygons.isEmpty()) {
        qsizetype best = 0;
        qsizetype bestCount = -1;
        for (qsizetype i = 0; i < polygons.size(); ++i) {
            const qsizetype count = polygons[i].isEmpty() ? 0 : polygons[i].first().size();
            // Strictly greater keeps the earlier polygon on a tie. Only the outer ring is counted,
            // holes are not.
            if (count > bestCount) {
                best = i;
                bestCount = count;
            }
        }
        // A count above zero also proves that the chosen polygon has a ring, which `first()`
        // needs.
        if (bestCount > 0)
            return ringCentroid(polygons[best].first());
    }
    // Integer division: five points give index 2, two points give index 1. The result is a stored
    // point, not a place interpolated along the line.
    if (!line.isEmpty())
        return line[line.size() / 2];
    return std::nullopt;
}

// Uses the shoelace formula. For the closed unit square (0,0), (1,0), (1,1), (0,1), (0,0) only the
// edges from (1,0) and from (1,1) have a non-zero cross product, 1 each. That gives sum = 2, vLon
// = 3 and vLat = 3, and so 3 / (3 * 2) = 0.5 on both axes.
NavLonLat ringCentroid(const NavRing &ring)
{
    const qsizetype n = ring.size();
    if (n == 0)
        return { 0, 0 };
    auto mean = [&ring, n] {
        double lon = 0, lat = 0;
        for (const NavLonLat &p : ring)
            lon += p.lon, lat += p.lat;
        return NavLonLat { lon / double(n), lat / double(n) };
    };
    if (n <= 2)
        return mean();
    // Everything is measured from the first point. A room spans a tiny part of a degree, and
    // products of full coordinates would lose those digits when subtracted.
    const NavLonLat a = ring.first();
    double sum = 0, vLon = 0, vLat = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const NavLonLat &c = ring[k];
        // The wrap closes an open ring. If the ring already repeats its first point, this last
        // edge has no length and adds nothing.
        const NavLonLat &d = ring[(k + 1) % n];
        const double cx = c.lon - a.lon, cy = c.lat - a.lat;
        const double dx = d.lon - a.lon, dy = d.lat - a.lat;
        const double f = cx * dy - cy * dx;
        sum += f;
        vLon += (cx + dx) * f;
        vLat += (cy + dy) * f;
    }
    // `sum` is twice the signed area and the divisor below. Points on one line, such as (0,0),
    // (1,1), (2,2), give 0 and take the mean, (1,1).
    if (std::fabs(sum) < 1e-14)
        return mean();
    // The sign of `sum` cancels against the sign of the moments, so clockwise and
    // counter-clockwise rings give the same point.
    return { a.lon + vLon / (3 * sum), a.lat + vLat / (3 * sum) };
}

QJsonObject geoJSONPointFeature(const NavLonLat &point, const QJsonObject &properties)
{
    return featureJson({ { QStringLiteral("type"), QStringLiteral("Point") },
                           { QStringLiteral("coordinates"), pointJson(point) } },
        properties);
}

QJsonObject geoJSONLineFeature(const QList<NavLonLat> &line, const QJsonObject &properties)
{
    return featureJson({ { QStringLiteral("type"), QStringLiteral("LineString") },
                           { QStringLiteral("coordinates"), pointsJson(line) } },
        properties);
}

QJsonObject geoJSONPolygonFeature(const QList<NavPolygon> &polygons, const QJsonObject &properties)
{
    if (polygons.size() == 1) {
        return featureJson({ { QStringLiteral("type"), QStringLiteral("Polygon") },
                               { QStringLiteral("coordinates"), polygonJson(polygons.first()) } },
            properties);
    }
    // Without polygons this array stays empty, and `readFeature` reads the result back as a unit
    // with no polygons.
    QJsonArray all;
    for (const NavPolygon &polygon : polygons)
        all.append(polygonJson(polygon));
    return featureJson({ { QStringLiteral("type"), QStringLiteral("MultiPolygon") },
                           { QStringLiteral("coordinates"), all } },
        properties);
}

QByteArray geoJSONFeatureCollectionData(const QList<QJsonObject> &features)
{
    // Each feature is written on its own and the texts joined: gathering thousands of objects
    // into one QJsonArray first copies every one of them again. The bytes are those
    // QJsonDocument writes (keys in order), so files written before read the same.
    QByteArray bytes = QByteArrayLiteral(R"({"features":[)");
    bool first = true;
    for (const QJsonObject &feature : features) {
        const QByteArray text = QJsonDocument(feature).toJson(QJsonDocument::Compact);
        if (text.isEmpty())
            continue;
        // A flag rather than the loop position decides on the comma, so a skipped first feature
        // does not leave one at the start.
        if (!first)
            bytes += ',';
        bytes += text;
        first = false;
    }
    bytes += R"(],"type":"FeatureCollection"})";
    return bytes;
}

} // namespace qvn
