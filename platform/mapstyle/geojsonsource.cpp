// SPDX-License-Identifier: MIT
#include "platform/mapstyle/geojsonsource.h"

#include "platform/mapstyle/stylelimits.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstring>
#include <optional>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace qvn::mapstyle {

namespace {

// Sources run to megabytes (a campus floor's rooms), so the bytes are read with RapidJSON
// straight into features instead of through a QJsonDocument: about three times faster. The
// parse is iterative, so deep nesting cannot exhaust the stack.
using Json = rapidjson::Value;

// Parses the bytes into a RapidJSON document, then one Reader walks it from the top object through
// features and geometries down to single positions, appending to the GeoJsonSource it was given.
// Problems below the top level go through skip(), which counts them and lets the walk go on. The
// position budget and the text pool live in the Reader, so they span the whole source and a Reader
// serves one read. The document must outlive the Reader, because pooled keys point into it.
constexpr std::size_t kMaxErrorTexts = 100;

// The string check comes first because GetString() may not be called on a value of another type.
bool isType(const Json &json, const char *type)
{
    return json.IsString() && std::strcmp(json.GetString(), type) == 0;
}

// The value must already be known to be a string. Passing the length keeps embedded NUL
// characters, where a plain C string would end early.
QString text(const Json &json)
{
    return QString::fromUtf8(json.GetString(), qsizetype(json.GetStringLength()));
}

// `object` must be a JSON object. The result points into the document, is null when the name is
// missing, and is the first match when a name is repeated.
const Json *member(const Json &object, const char *name)
{
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Array and object property values stay JSON (see StyleValue); nesting deeper than
// `depthLeft` gives nothing, and the caller skips the feature.
std::optional<QJsonValue> toQJson(const Json &json, int depthLeft)
{
    // The value itself uses one level and its children get one less. With depthLeft 1, [1] passes
    // because the number is reached at 0, while [[1]] fails because its number is reached at -1.
    // The limit also bounds this recursion, which the iterative parse does not do.
    if (depthLeft < 0)
        return std::nullopt;
    switch (json.GetType()) {
    case rapidjson::kNullType:
        return QJsonValue(QJsonValue::Null);
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return QJsonValue(json.GetBool());
    case rapidjson::kNumberType:
        // Integers become doubles as well, so those beyond 2^53 can lose their last digits.
        return QJsonValue(json.GetDouble());
    case rapidjson::kStringType:
        return QJsonValue(text(json));
    case rapidjson::kArrayType: {
        QJsonArray array;
        for (const Json &element : json.GetArray()) {
            auto value = toQJson(element, depthLeft - 1);
            // One element that is too deep discards the whole value; a shortened array is never
            // returned.
            if (!value)
                return std::nullopt;
            array.append(*value);
        }
        return QJsonValue(array);
    }
    case rapidjson::kObjectType: {
        QJsonObject object;
        for (const auto &m : json.GetObject()) {
            auto value = toQJson(m.value, depthLeft - 1);
            if (!value)
                return std::nullopt;
            // Inserting an existing key replaces its value, so the last of several equal names
            // wins here.
            object.insert(text(m.name), *value);
        }
        return QJsonValue(object);
    }
    }
    return std::nullopt;
}

/// The texts of one read: a source repeats its property names and most of its values
/// ("fill", "#E8E0D5", "office") thousands of times, and one shared copy of each spares an
/// allocation, a UTF-8 decoding and a free per use. Short texts only, and a bounded number of
/// them, so a source of unique values costs no more than a lookup each.
class TextPool
{
public:
    // Looks the raw UTF-8 bytes up before decoding, so a repeated text costs one hash lookup and
    // shares the QString made the first time.
    QString text(const Json &json)
    {
        // RapidJSON can keep a short string inside the value itself, so values must not be moved
        // or changed while the pool holds views of them.
        const QByteArrayView bytes(json.GetString(), qsizetype(json.GetStringLength()));
        if (bytes.size() > kMaxPooledLength)
            return QString::fromUtf8(bytes);
        const auto it = m_texts.constFind(bytes);
        if (it != m_texts.constEnd())
            return *it;
        QString decoded = QString::fromUtf8(bytes);
        // A full pool still answers for the texts it holds; new ones are decoded at each use.
        if (m_texts.size() < kMaxPooledTexts)
            m_texts.insert(bytes, decoded);
        return decoded;
    }

private:
    // Counted in UTF-8 bytes, not characters.
    static constexpr qsizetype kMaxPooledLength = 32;
    static constexpr qsizetype kMaxPooledTexts = 4096;
    QHash<QByteArrayView, QString> m_texts; ///< views into the parsed document, which outlives the pool
};

// A JSON null gives a null StyleValue, which is a result; std::nullopt is kept for arrays and
// objects nested too deep. Scalars are converted directly, and their texts come from the pool.
std::optional<StyleValue> toStyleValue(const Json &json, TextPool &pool)
{
    switch (json.GetType()) {
    case rapidjson::kNullType:
        return StyleValue();
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return StyleValue::fromBool(json.GetBool());
    case rapidjson::kNumberType:
        return StyleValue::fromNumber(json.GetDouble());
    case rapidjson::kStringType:
        return StyleValue::fromString(pool.text(json));
    case rapidjson::kArrayType:
    case rapidjson::kObjectType:
        if (auto value = toQJson(json, StyleLimits::maxPropertyDepth))
            return StyleValue::fromJson(*value);
        return std::nullopt;
    }
    return std::nullopt;
}

/// Where a skipped feature sits, made into text only when a skip is reported.
struct Where
{
    const char *name;
    // Empty when the document is a single feature or a bare geometry, so the text is "feature" and
    // not "features[0]".
    std::optional<rapidjson::SizeType> index;

    [[nodiscard]] QString text() const
    {
        const QString n = QString::fromLatin1(name);
        return index ? QStringLiteral("%1[%2]").arg(n).arg(*index) : n;
    }
};

class Reader
{
public:
    explicit Reader(GeoJsonSource &out)
        : m_out(out)
    {
    }

    // Chooses the path by the top "type". Failures here are written straight to `errors` and leave
    // `readable` false, since no feature was reached that could be counted as skipped.
    void readTop(const Json &json)
    {
        if (!json.IsObject()) {
            m_out.errors.push_back(QStringLiteral("Not GeoJSON: expected an object."));
            return;
        }
        const Json *type = member(json, "type");
        const QString typeName = type && type->IsString() ? text(*type) : QString();
        if (typeName == QLatin1String("FeatureCollection")) {
            const Json *features = member(json, "features");
            if (!features || !features->IsArray()) {
                m_out.errors.push_back(QStringLiteral("features: expected an array."));
                return;
            }
            // Set before the features are read, so a collection whose features are all skipped
            // still counts as readable.
            m_out.readable = true;
            m_out.featureCollection = true;
            // A starting size only: geometry collections can add more features than the array has
            // elements.
            m_out.features.reserve(features->Size());
            rapidjson::SizeType i = 0;
            for (const Json &feature : features->GetArray())
                readFeature(feature, Where { "features", i++ });
        } else if (typeName == QLatin1String("Feature")) {
            m_out.readable = true;
            readFeature(json, Where { "feature", std::nullopt });
        } else if (styleGeometryTypeFromGeoJson(typeName) != StyleGeometryType::unknown
            || typeName == QLatin1String("GeometryCollection")) {
            m_out.readable = true;
            // A bare geometry has no id or properties, so it is carried by an empty feature.
            const StyleFeature feature;
            readGeometry(json, feature, Where { "geometry", std::nullopt }, 0);
        } else {
            m_out.errors.push_back(QStringLiteral("Not GeoJSON: no FeatureCollection, Feature or geometry."));
        }
    }

private:
    // Counts every call but stores only the first 100 texts, which bounds the memory a bad source
    // can use. Inside a geometry collection it runs once per refused member, so one feature with
    // two unknown members adds 2.
    void skip(const Where &where, const QString &why)
    {
        ++m_out.skippedFeatures;
        if (m_out.errors.size() < kMaxErrorTexts)
            m_out.errors.push_back(where.text() + QStringLiteral(": ") + why);
    }

    void readFeature(const Json &json, const Where &where)
    {
        if (!json.IsObject())
            return skip(where, QStringLiteral("a feature must be an object."));
        StyleFeature feature;
        // An id of another JSON type is ignored and the feature is kept. The dereference is sound
        // because strings and numbers always convert to a value.
        if (const Json *id = member(json, "id"); id && (id->IsString() || id->IsNumber()))
            feature.id = *toStyleValue(*id, m_pool);
        if (const Json *properties = member(json, "properties"); properties && properties->IsObject()) {
            // Entries are gathered first and handed over in one go, after every value has
            // converted.
            std::vector<StyleProperties::Entry> entries;
            entries.reserve(properties->MemberCount());
            for (const auto &property : properties->GetObject()) {
                auto value = toStyleValue(property.value, m_pool);
                if (!value)
                    return skip(where, QStringLiteral("properties nested too deep."));
                entries.push_back({ m_pool.text(property.name), std::move(*value) });
            }
            feature.properties = StyleProperties(std::move(entries));
        } else if (properties && !properties->IsNull()) {
            // Missing and null properties are both accepted and leave the feature with none.
            return skip(where, QStringLiteral("\"properties\" must be an object or null."));
        }
        const Json *geometry = member(json, "geometry");
        if (!geometry || !geometry->IsObject())
            return skip(where, QStringLiteral("no geometry."));
        // The feature is complete apart from its geometry at this point, so each member of a
        // collection can copy it.
        readGeometry(*geometry, feature, where, 0);
    }

    // Adds `feature` with the geometry (one feature per member of a collection).
    void readGeometry(const Json &json, const StyleFeature &feature, const Where &where, int depth)
    {
        const Json *type = member(json, "type");
        if (type && isType(*type, "GeometryCollection")) {
            // The outermost collection has depth 0. The check stops the recursion before it enters
            // a collection at the limit.
            if (depth >= StyleLimits::maxGeometryDepth)
                return skip(where, QStringLiteral("geometry collections nested too deep."));
            const Json *members = member(json, "geometries");
            if (!members || !members->IsArray())
                return;
            for (const Json &m : members->GetArray()) {
                if (m.IsObject())
                    readGeometry(m, feature, where, depth + 1);
            }
            return;
        }
        const QString typeName = type && type->IsString() ? text(*type) : QString();
        const StyleGeometryType kind = styleGeometryTypeFromGeoJson(typeName);
        // Unknown names are refused here, which is what lets the last branch below assume
        // MultiPolygon without testing for it.
        if (kind == StyleGeometryType::unknown)
            return skip(where, QStringLiteral("unknown geometry type \"%1\".").arg(typeName));
        const Json *coordinates = member(json, "coordinates");
        if (!coordinates || !coordinates->IsArray())
            return skip(where, QStringLiteral("\"coordinates\" must be an array."));
        const Json &c = *coordinates;
        StyleGeometry geometry;
        geometry.type = kind;
        // The coordinates of a Point are the position itself, not a list of positions.
        if (isType(*type, "Point")) {
            if (auto p = position(c))
                geometry.points.push_back(*p);
        } else if (isType(*type, "MultiPoint")) {
            for (const Json &v : c.GetArray()) {
                if (auto p = position(v))
                    geometry.points.push_back(*p);
            }
        } else if (isType(*type, "LineString")) {
            addLine(c, geometry.lines, StyleShapeRules::minLinePositions);
        } else if (isType(*type, "MultiLineString")) {
            for (const Json &v : c.GetArray())
                addLine(v, geometry.lines, StyleShapeRules::minLinePositions);
        } else if (isType(*type, "Polygon")) {
            addPolygon(c, geometry.polygons);
        } else { // MultiPolygon
            for (const Json &v : c.GetArray())
                addPolygon(v, geometry.polygons);
        }
        // Tested before the empty check: a geometry cut off by the budget may hold some positions,
        // and adding it would give a truncated shape. The flag stays set, so later geometries that
        // get this far are skipped as well.
        if (m_full)
            return skip(where,
                QStringLiteral("the source holds more than %1 positions.")
                    .arg(StyleLimits::maxSourcePositions));
        if (geometry.isEmpty())
            return skip(where, QStringLiteral("no usable positions."));
        // Copied, not moved, because the other members of a collection still need the same id and
        // properties.
        StyleFeature added = feature;
        added.geometry = std::move(geometry);
        m_out.features.push_back(std::move(added));
    }

    // A position is an array of at least two numbers; anything else is dropped.
    std::optional<StylePoint> position(const Json &json)
    {
        // Positions refused by the budget are not added to `droppedPositions`; the skipped feature
        // reports them.
        if (m_positions >= StyleLimits::maxSourcePositions) {
            m_full = true;
            return std::nullopt;
        }
        // Counted before it is validated, so bad positions use up the budget too.
        ++m_positions;
        // Elements after the first two, such as an altitude, are ignored.
        const bool numbers = json.IsArray() && json.Size() >= 2 && json[0].IsNumber() && json[1].IsNumber();
        // NaN stands in for a malformed position, so it is dropped and counted on the same path as
        // one off the globe. This needs isOnGlobe() to refuse NaN.
        const double x = numbers ? json[0].GetDouble() : std::nan("");
        const double y = numbers ? json[1].GetDouble() : std::nan("");
        if (!StyleShapeRules::isOnGlobe(x, y)) {
            ++m_out.droppedPositions;
            return std::nullopt;
        }
        return StylePoint { x, y };
    }

    // Appends the line and returns true, or leaves `lines` untouched and returns false.
    // addPolygon() needs the result to know whether the outer ring survived.
    bool addLine(const Json &json, std::vector<StyleLine> &lines, std::size_t minimum)
    {
        if (!json.IsArray())
            return false;
        StyleLine line;
        line.reserve(json.Size());
        for (const Json &v : json.GetArray()) {
            if (auto p = position(v))
                line.push_back(*p);
        }
        // Measured after bad positions are gone, and their neighbours are then joined directly. A
        // line of 3 with one bad position is kept with 2; a ring of 4 with one bad position has 3
        // left and is dropped.
        if (line.size() < minimum)
            return false;
        lines.push_back(std::move(line));
        return true;
    }

    // The first ring is the outer one and the rest are holes. A hole that is too short is left out
    // and the polygon stays.
    void addPolygon(const Json &rings, std::vector<StylePolygon> &polygons)
    {
        if (!rings.IsArray())
            return;
        StylePolygon polygon;
        for (rapidjson::SizeType i = 0; i < rings.Size(); ++i) {
            const bool kept = addLine(rings[i], polygon, StyleShapeRules::minRingPositions);
            if (i == 0 && !kept)
                return; // without its outer ring, the holes mean nothing
        }
        // Empty only when there were no rings at all, as a lost outer ring has already returned.
        if (!polygon.empty())
            polygons.push_back(std::move(polygon));
    }

    GeoJsonSource &m_out;
    TextPool m_pool;
    // Total over the whole source, not per feature.
    int m_positions = 0;
    bool m_full = false;
};

} // namespace

GeoJsonSource GeoJsonSource::read(const QByteArray &json)
{
    GeoJsonSource source;
    rapidjson::Document document;
    // Full precision makes the parser round each number to the nearest double; its faster default
    // may be off in the last digits of a coordinate.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    // Passing the size means the parser does not depend on a terminating NUL.
    document.Parse<flags>(json.constData(), std::size_t(json.size()));
    if (document.HasParseError()) {
        source.errors.push_back(
            QStringLiteral("Not JSON: %1 at offset %2.")
                .arg(QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError())))
                .arg(document.GetErrorOffset()));
        return source;
    }
    // The temporary Reader and its pool are gone at the end of this statement, while `document` is
    // still alive.
    Reader(source).readTop(document);
    return source;
}

// Writes the value back to bytes and uses read(), so both entry points follow the same rules at
// the cost of a second parse.
GeoJsonSource GeoJsonSource::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        GeoJsonSource source;
        source.errors.push_back(QStringLiteral("Not GeoJSON: expected an object."));
        return source;
    }
    return read(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace qvn::mapstyle
