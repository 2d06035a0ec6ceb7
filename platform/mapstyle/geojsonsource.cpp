// SPDX-License-Identifier: MIT
#include "platform/mapstyle/geojsonsource.h"

#include "platform/mapstyle/stylelimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <optional>

namespace qvn::mapstyle {

namespace {

constexpr std::size_t kMaxErrorTexts = 100;

class Reader
{
public:
    explicit Reader(GeoJsonSource &out)
        : m_out(out)
    {
    }

    void readTop(const QJsonObject &json)
    {
        const QString type = json.value(QLatin1String("type")).toString();
        if (type == QLatin1String("FeatureCollection")) {
            const QJsonValue features = json.value(QLatin1String("features"));
            if (!features.isArray()) {
                m_out.errors.push_back(QStringLiteral("features: expected an array."));
                return;
            }
            m_out.readable = true;
            const QJsonArray array = features.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                readFeature(array.at(i), QStringLiteral("features[%1]").arg(i));
        } else if (type == QLatin1String("Feature")) {
            m_out.readable = true;
            readFeature(json, QStringLiteral("feature"));
        } else if (styleGeometryTypeFromGeoJson(type) != StyleGeometryType::unknown
            || type == QLatin1String("GeometryCollection")) {
            m_out.readable = true;
            StyleFeature feature;
            readGeometry(json, feature, QStringLiteral("geometry"), 0);
        } else {
            m_out.errors.push_back(QStringLiteral("Not GeoJSON: no FeatureCollection, Feature or geometry."));
        }
    }

private:
    void skip(const QString &where, const QString &why)
    {
        ++m_out.skippedFeatures;
        if (m_out.errors.size() < kMaxErrorTexts)
            m_out.errors.push_back(where + QStringLiteral(": ") + why);
    }

    void readFeature(const QJsonValue &value, const QString &where)
    {
        if (!value.isObject())
            return skip(where, QStringLiteral("a feature must be an object."));
        const QJsonObject json = value.toObject();
        StyleFeature feature;
        const QJsonValue id = json.value(QLatin1String("id"));
        if (id.isString() || id.isDouble())
            feature.id = StyleValue::fromJson(id);
        const QJsonValue properties = json.value(QLatin1String("properties"));
        if (properties.isObject()) {
            const QJsonObject object = properties.toObject();
            feature.properties.reserve(object.size());
            for (auto it = object.begin(); it != object.end(); ++it)
                feature.properties.insert(it.key(), StyleValue::fromJson(it.value()));
        } else if (!properties.isNull() && !properties.isUndefined()) {
            return skip(where, QStringLiteral("\"properties\" must be an object or null."));
        }
        const QJsonValue geometry = json.value(QLatin1String("geometry"));
        if (!geometry.isObject())
            return skip(where, QStringLiteral("no geometry."));
        readGeometry(geometry.toObject(), feature, where, 0);
    }

    // Adds `feature` with the geometry (one feature per member of a collection).
    void readGeometry(const QJsonObject &json, const StyleFeature &feature, const QString &where, int depth)
    {
        const QString type = json.value(QLatin1String("type")).toString();
        if (type == QLatin1String("GeometryCollection")) {
            if (depth >= StyleLimits::maxGeometryDepth)
                return skip(where, QStringLiteral("geometry collections nested too deep."));
            const QJsonArray members = json.value(QLatin1String("geometries")).toArray();
            for (const QJsonValue &member : members) {
                if (member.isObject())
                    readGeometry(member.toObject(), feature, where, depth + 1);
            }
            return;
        }
        const StyleGeometryType kind = styleGeometryTypeFromGeoJson(type);
        if (kind == StyleGeometryType::unknown)
            return skip(where, QStringLiteral("unknown geometry type \"%1\".").arg(type));
        const QJsonValue coordinates = json.value(QLatin1String("coordinates"));
        if (!coordinates.isArray())
            return skip(where, QStringLiteral("\"coordinates\" must be an array."));
        const QJsonArray c = coordinates.toArray();
        StyleGeometry geometry;
        geometry.type = kind;
        if (type == QLatin1String("Point")) {
            if (auto p = position(c))
                geometry.points.push_back(*p);
        } else if (type == QLatin1String("MultiPoint")) {
            for (const QJsonValue &v : c) {
                if (auto p = position(v.toArray()))
                    geometry.points.push_back(*p);
            }
        } else if (type == QLatin1String("LineString")) {
            addLine(c, geometry.lines, 2);
        } else if (type == QLatin1String("MultiLineString")) {
            for (const QJsonValue &v : c)
                addLine(v.toArray(), geometry.lines, 2);
        } else if (type == QLatin1String("Polygon")) {
            addPolygon(c, geometry.polygons);
        } else { // MultiPolygon
            for (const QJsonValue &v : c)
                addPolygon(v.toArray(), geometry.polygons);
        }
        if (m_full)
            return skip(where,
                QStringLiteral("the source holds more than %1 positions.")
                    .arg(StyleLimits::maxSourcePositions));
        if (geometry.points.empty() && geometry.lines.empty() && geometry.polygons.empty())
            return skip(where, QStringLiteral("no usable positions."));
        StyleFeature added = feature;
        added.geometry = std::move(geometry);
        m_out.features.push_back(std::move(added));
    }

    std::optional<StylePoint> position(const QJsonArray &array)
    {
        if (m_positions >= StyleLimits::maxSourcePositions) {
            m_full = true;
            return std::nullopt;
        }
        ++m_positions;
        const double x = array.size() >= 2 ? array.at(0).toDouble(std::nan("")) : std::nan("");
        const double y = array.size() >= 2 ? array.at(1).toDouble(std::nan("")) : std::nan("");
        if (!(std::fabs(x) <= 180 && std::fabs(y) <= 90)) { // also false for NaN
            ++m_out.droppedPositions;
            return std::nullopt;
        }
        return StylePoint { x, y };
    }

    bool addLine(const QJsonArray &array, std::vector<StyleLine> &lines, std::size_t minimum)
    {
        StyleLine line;
        line.reserve(std::size_t(array.size()));
        for (const QJsonValue &v : array) {
            if (auto p = position(v.toArray()))
                line.push_back(*p);
        }
        if (line.size() < minimum)
            return false;
        lines.push_back(std::move(line));
        return true;
    }

    void addPolygon(const QJsonArray &rings, std::vector<StylePolygon> &polygons)
    {
        StylePolygon polygon;
        for (qsizetype i = 0; i < rings.size(); ++i) {
            const bool kept = addLine(rings.at(i).toArray(), polygon, 4);
            if (i == 0 && !kept)
                return; // without its outer ring, the holes mean nothing
        }
        if (!polygon.empty())
            polygons.push_back(std::move(polygon));
    }

    GeoJsonSource &m_out;
    int m_positions = 0;
    bool m_full = false;
};

} // namespace

GeoJsonSource GeoJsonSource::read(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        GeoJsonSource source;
        source.errors.push_back(
            QStringLiteral("Not JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
        return source;
    }
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

GeoJsonSource GeoJsonSource::fromJson(const QJsonValue &json)
{
    GeoJsonSource source;
    if (!json.isObject()) {
        source.errors.push_back(QStringLiteral("Not GeoJSON: expected an object."));
        return source;
    }
    Reader(source).readTop(json.toObject());
    return source;
}

} // namespace qvn::mapstyle
