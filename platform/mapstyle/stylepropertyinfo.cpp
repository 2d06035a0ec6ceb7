// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylepropertyinfo.h"

#include "platform/mapstyle/styleexpression.h"
#include "platform/mapstyle/stylefailure.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <array>

namespace qvn::mapstyle {

namespace {

// Bit per layer type, for properties several types share.
constexpr unsigned bit(StyleLayerType type)
{
    // The enumerator's position is the bit number: background gives 1, fill gives 2, fillExtrusion
    // (position 4) gives 16. Reordering StyleLayerType is harmless here as long as masks are built
    // with this function.
    return 1u << unsigned(type);
}
// Bits 0 to 6, one for each of the seven layer types. A new layer type needs a wider mask here and
// a higher limit in the loop of table().
constexpr unsigned kAllLayers = 0x7f;

// One row of the built-in property list. It holds plain pointers to string literals, so the JSON
// is parsed only when table() is first called.
struct Entry
{
    // One or more bit() values; the row is entered once in the table for each bit set.
    unsigned layers;
    StylePropertyGroup group;
    const char *name;
    const char *info; // the property description as JSON
};

using G = StylePropertyGroup;
using L = StyleLayerType;

// Descriptions as the MapLibre style format gives them (type, default, enumeration values).
const std::array kEntries {
    Entry { kAllLayers, G::layout, "visibility",
        R"j({"type":"enum","values":["visible","none"],"default":"visible"})j" },

    Entry { bit(L::background), G::paint, "background-color", R"j({"type":"color","default":"#000000"})j" },
    Entry { bit(L::background), G::paint, "background-opacity", R"j({"type":"number","default":1})j" },

    Entry { bit(L::fill), G::layout, "fill-sort-key",
        R"j({"type":"number","expression":{"interpolated":false}})j" },
    Entry { bit(L::fill), G::paint, "fill-antialias", R"j({"type":"boolean","default":true})j" },
    Entry { bit(L::fill), G::paint, "fill-opacity", R"j({"type":"number","default":1})j" },
    Entry { bit(L::fill), G::paint, "fill-color", R"j({"type":"color","default":"#000000"})j" },
    Entry { bit(L::fill), G::paint, "fill-outline-color", R"j({"type":"color"})j" },
    Entry { bit(L::fill), G::paint, "fill-translate",
        R"j({"type":"array","value":"number","length":2,"default":[0,0]})j" },
    Entry { bit(L::fill), G::paint, "fill-pattern", R"j({"type":"string"})j" },

    Entry { bit(L::line), G::layout, "line-cap",
        R"j({"type":"enum","values":["butt","round","square"],"default":"butt"})j" },
    Entry { bit(L::line), G::layout, "line-join",
        R"j({"type":"enum","values":["bevel","round","miter"],"default":"miter"})j" },
    Entry { bit(L::line), G::layout, "line-miter-limit", R"j({"type":"number","default":2})j" },
    Entry { bit(L::line), G::layout, "line-round-limit", R"j({"type":"number","default":1.05})j" },
    Entry { bit(L::line), G::layout, "line-sort-key",
        R"j({"type":"number","expression":{"interpolated":false}})j" },
    Entry { bit(L::line), G::paint, "line-opacity", R"j({"type":"number","default":1})j" },
    Entry { bit(L::line), G::paint, "line-color", R"j({"type":"color","default":"#000000"})j" },
    Entry { bit(L::line), G::paint, "line-width", R"j({"type":"number","default":1})j" },
    Entry { bit(L::line), G::paint, "line-gap-width", R"j({"type":"number","default":0})j" },
    Entry { bit(L::line), G::paint, "line-offset", R"j({"type":"number","default":0})j" },
    Entry { bit(L::line), G::paint, "line-blur", R"j({"type":"number","default":0})j" },
    Entry { bit(L::line), G::paint, "line-dasharray", R"j({"type":"array","value":"number"})j" },
    Entry { bit(L::line), G::paint, "line-translate",
        R"j({"type":"array","value":"number","length":2,"default":[0,0]})j" },
    Entry { bit(L::line), G::paint, "line-pattern", R"j({"type":"string"})j" },

    Entry { bit(L::fillExtrusion), G::paint, "fill-extrusion-opacity", R"j({"type":"number","default":1})j" },
    Entry { bit(L::fillExtrusion), G::paint, "fill-extrusion-color",
        R"j({"type":"color","default":"#000000"})j" },
    Entry { bit(L::fillExtrusion), G::paint, "fill-extrusion-height", R"j({"type":"number","default":0})j" },
    Entry { bit(L::fillExtrusion), G::paint, "fill-extrusion-base", R"j({"type":"number","default":0})j" },
    Entry { bit(L::fillExtrusion), G::paint, "fill-extrusion-vertical-gradient",
        R"j({"type":"boolean","default":true})j" },

    Entry { bit(L::circle), G::layout, "circle-sort-key",
        R"j({"type":"number","expression":{"interpolated":false}})j" },
    Entry { bit(L::circle), G::paint, "circle-radius", R"j({"type":"number","default":5})j" },
    Entry { bit(L::circle), G::paint, "circle-color", R"j({"type":"color","default":"#000000"})j" },
    Entry { bit(L::circle), G::paint, "circle-blur", R"j({"type":"number","default":0})j" },
    Entry { bit(L::circle), G::paint, "circle-opacity", R"j({"type":"number","default":1})j" },
    Entry { bit(L::circle), G::paint, "circle-stroke-width", R"j({"type":"number","default":0})j" },
    Entry { bit(L::circle), G::paint, "circle-stroke-color", R"j({"type":"color","default":"#000000"})j" },
    Entry { bit(L::circle), G::paint, "circle-stroke-opacity", R"j({"type":"number","default":1})j" },

    Entry { bit(L::raster), G::paint, "raster-opacity", R"j({"type":"number","default":1})j" },

    Entry { bit(L::symbol), G::layout, "symbol-placement",
        R"j({"type":"enum","values":["point","line","line-center"],"default":"point"})j" },
    Entry { bit(L::symbol), G::layout, "symbol-spacing", R"j({"type":"number","default":250})j" },
    Entry { bit(L::symbol), G::layout, "symbol-avoid-edges", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::layout, "symbol-sort-key",
        R"j({"type":"number","expression":{"interpolated":false}})j" },
    Entry { bit(L::symbol), G::layout, "symbol-z-order",
        R"j({"type":"enum","values":["auto","viewport-y","source"],"default":"auto"})j" },
    Entry { bit(L::symbol), G::layout, "icon-allow-overlap", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::layout, "icon-ignore-placement", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::layout, "icon-optional", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::layout, "icon-size", R"j({"type":"number","default":1})j" },
    Entry { bit(L::symbol), G::layout, "icon-image", R"j({"type":"string"})j" },
    Entry { bit(L::symbol), G::layout, "icon-padding", R"j({"type":"number","default":2})j" },
    Entry { bit(L::symbol), G::layout, "text-field", R"j({"type":"formatted","default":""})j" },
    Entry { bit(L::symbol), G::layout, "text-font",
        R"j({"type":"array","value":"string","default":["Open Sans Regular","Arial Unicode MS Regular"]})j" },
    Entry { bit(L::symbol), G::layout, "text-size", R"j({"type":"number","default":16})j" },
    Entry { bit(L::symbol), G::layout, "text-max-width", R"j({"type":"number","default":10})j" },
    Entry { bit(L::symbol), G::layout, "text-line-height", R"j({"type":"number","default":1.2})j" },
    Entry { bit(L::symbol), G::layout, "text-letter-spacing", R"j({"type":"number","default":0})j" },
    Entry { bit(L::symbol), G::layout, "text-justify",
        R"j({"type":"enum","values":["auto","left","center","right"],"default":"center"})j" },
    Entry { bit(L::symbol), G::layout, "text-anchor",
        R"j({"type":"enum","values":["center","left","right","top","bottom","top-left","top-right","bottom-left","bottom-right"],"default":"center"})j" },
    Entry { bit(L::symbol), G::layout, "text-padding", R"j({"type":"number","default":2})j" },
    Entry { bit(L::symbol), G::layout, "text-transform",
        R"j({"type":"enum","values":["none","uppercase","lowercase"],"default":"none"})j" },
    Entry { bit(L::symbol), G::layout, "text-offset",
        R"j({"type":"array","value":"number","length":2,"default":[0,0]})j" },
    Entry { bit(L::symbol), G::layout, "text-allow-overlap", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::layout, "text-ignore-placement", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::layout, "text-optional", R"j({"type":"boolean","default":false})j" },
    Entry { bit(L::symbol), G::paint, "icon-opacity", R"j({"type":"number","default":1})j" },
    Entry { bit(L::symbol), G::paint, "text-opacity", R"j({"type":"number","default":1})j" },
    Entry { bit(L::symbol), G::paint, "text-color", R"j({"type":"color","default":"#000000"})j" },
    Entry {
        bit(L::symbol), G::paint, "text-halo-color", R"j({"type":"color","default":"rgba(0, 0, 0, 0)"})j" },
    Entry { bit(L::symbol), G::paint, "text-halo-width", R"j({"type":"number","default":0})j" },
    Entry { bit(L::symbol), G::paint, "text-halo-blur", R"j({"type":"number","default":0})j" },
};

// Maps a description's type text to a kind, both for a property and for the items of an array.
// Kinds such as `object` and `value` have no text here, so a description that asks for them is
// refused by fromJson().
std::optional<StyleType::Kind> kindNamed(const QString &name)
{
    if (name == QLatin1String("number"))
        return StyleType::Kind::number;
    // An enumeration is typed as plain text; what sets it apart later is its non-empty enumValues
    // list, not its kind.
    if (name == QLatin1String("string") || name == QLatin1String("enum"))
        return StyleType::Kind::string;
    if (name == QLatin1String("boolean"))
        return StyleType::Kind::boolean;
    if (name == QLatin1String("color"))
        return StyleType::Kind::color;
    if (name == QLatin1String("formatted"))
        return StyleType::Kind::formatted;
    if (name == QLatin1String("array"))
        return StyleType::Kind::array;
    return std::nullopt;
}

using Table = QHash<QString, StylePropertyInfo>;

// Joins the three parts of a lookup into one text: the paint property "line-width" of a line layer
// (position 2) becomes "2Pline-width". The number ends at the letter, so two different lookups
// cannot give the same key. Both the filling of the table and find() must build their keys here.
QString tableKey(StyleLayerType layer, StylePropertyGroup group, QStringView name)
{
    QString key = QString::number(int(layer));
    // The group is part of the key, so a property asked for in the wrong group is not found:
    // "line-cap" is stored under "2Lline-cap" and a paint lookup for it misses.
    key.append(group == StylePropertyGroup::layout ? u'L' : u'P');
    key.append(name);
    return key;
}

// Parses all rows on the first call and returns the same table from then on. The language makes
// the initialisation of a local static run once even when several threads arrive together, and the
// table is const afterwards, so lookups need no lock.
const Table &table()
{
    static const Table built = [] {
        Table t;
        for (const Entry &entry : kEntries) {
            // Parsing a row also compiles its default, so the expression compiler has to be usable
            // by the time of the first lookup. Each row must be a valid description: the assertion
            // checks this in debug builds, and the dereference below relies on it.
            const auto info = StylePropertyInfo::fromJson(QJsonDocument::fromJson(entry.info).object());
            Q_ASSERT(info);
            // Runs over the positions of StyleLayerType and stores a copy for each bit set.
            // "visibility" has all seven and ends up under "0Lvisibility" to "6Lvisibility", while
            // "fill-color" is stored once, under "1Pfill-color".
            for (unsigned type = 0; type < 7; ++type) {
                if (entry.layers & (1u << type))
                    t.insert(
                        tableKey(StyleLayerType(type), entry.group, QString::fromLatin1(entry.name)), *info);
            }
        }
        return t;
    }();
    return built;
}

} // namespace

// Compares the whole text with each known name, and case counts: "Fill" is not found. The names
// must stay in step with styleLayerTypeName(), which maps the other way.
std::optional<StyleLayerType> styleLayerTypeFromName(QStringView name)
{
    // The texts are UTF-16 literals, so they can be viewed as QStringView and compared without
    // building a QString.
    static const std::array<std::pair<const char16_t *, StyleLayerType>, 7> names { {
        { u"background", StyleLayerType::background },
        { u"fill", StyleLayerType::fill },
        { u"line", StyleLayerType::line },
        { u"symbol", StyleLayerType::symbol },
        { u"fill-extrusion", StyleLayerType::fillExtrusion },
        { u"circle", StyleLayerType::circle },
        { u"raster", StyleLayerType::raster },
    } };
    for (const auto &[text, type] : names) {
        if (name == QStringView(text))
            return type;
    }
    return std::nullopt;
}

// The inverse of styleLayerTypeFromName(): each text returned here is read back there as the same
// type.
QString styleLayerTypeName(StyleLayerType type)
{
    switch (type) {
    case StyleLayerType::background:
        return QStringLiteral("background");
    case StyleLayerType::fill:
        return QStringLiteral("fill");
    case StyleLayerType::line:
        return QStringLiteral("line");
    case StyleLayerType::symbol:
        return QStringLiteral("symbol");
    case StyleLayerType::fillExtrusion:
        return QStringLiteral("fill-extrusion");
    case StyleLayerType::circle:
        return QStringLiteral("circle");
    case StyleLayerType::raster:
        return QStringLiteral("raster");
    }
    // Reached only by a number cast to the enumeration that matches no enumerator. With no default
    // label in the switch, a compiler can warn when a new layer type lacks its case.
    return QString();
}

// Works in a fixed order: type, array details, enumeration texts, interpolation flag, default. The
// default comes last because it is compiled against the finished type. The first problem ends the
// reading, so `error` tells of one problem at a time and no half-filled description is returned.
std::optional<StylePropertyInfo> StylePropertyInfo::fromJson(const QJsonObject &json, QString *error)
{
    // A missing or non-text "type" reads as an empty text, which kindNamed() does not know, so it
    // is refused like an unknown type.
    const QString typeName = json.value(QLatin1String("type")).toString();
    const std::optional<StyleType::Kind> kind = kindNamed(typeName);
    if (!kind) {
        fail(error, QStringLiteral("Property type \"%1\" is not supported.").arg(typeName));
        return std::nullopt;
    }
    StylePropertyInfo info;
    // For an array this is provisional; the block below replaces it with a type that carries the
    // item kind and length.
    info.type = StyleType::of(*kind);
    if (*kind == StyleType::Kind::array) {
        // StyleType has room for a single item kind and no further nesting, so arrays of arrays
        // cannot be described. A missing "value" is refused too, because it reads as an empty
        // name.
        const std::optional<StyleType::Kind> item = kindNamed(json.value(QLatin1String("value")).toString());
        if (!item || *item == StyleType::Kind::array || *item == StyleType::Kind::formatted) {
            fail(error, QStringLiteral("An array property needs a \"value\" item type."));
            return std::nullopt;
        }
        // An absent length is allowed and means any length, while a present one must be a number,
        // so an explicit null is refused. The upper limit also keeps the conversion to int below
        // well within range.
        const QJsonValue length = json.value(QLatin1String("length"));
        if (!length.isUndefined()
            && (!length.isDouble() || length.toDouble() < 0 || length.toDouble() > 1024)) {
            fail(error, QStringLiteral("An array's \"length\" must be a number from 0 to 1024."));
            return std::nullopt;
        }
        // "fill-translate" with length 2 becomes array<number, 2>; "line-dasharray" gives no
        // length and gets -1, which makes array<number>. A length of 0 is different from -1: it
        // admits just the empty array.
        info.type = StyleType::arrayOf(*item, length.isDouble() ? int(length.toDouble()) : -1);
    }
    // Tests the text rather than the kind, since "string" and "enum" share one kind and only the
    // latter has texts to list.
    if (typeName == QLatin1String("enum")) {
        const QJsonValue values = json.value(QLatin1String("values"));
        if (values.isArray()) {
            for (const QJsonValue &v : values.toArray())
                info.enumValues.append(v.toString());
        } else {
            // Takes the keys of an object, which Qt returns sorted, so that is the order in which
            // an error message lists them. Anything that is neither array nor object gives no keys
            // and is caught by the check below.
            info.enumValues = values.toObject().keys();
        }
        // An empty list must not get through: StyleProperty::read() takes it to mean that the
        // property is no enumeration and would skip the check of the constant.
        if (info.enumValues.isEmpty()) {
            fail(error, QStringLiteral("An enumeration needs its \"values\"."));
            return std::nullopt;
        }
    }
    // When "expression" is absent or not an object, toObject() gives an empty object and the inner
    // lookup is undefined, which counts as not stated rather than as an error.
    const QJsonValue interpolated
        = json.value(QLatin1String("expression")).toObject().value(QLatin1String("interpolated"));
    if (!interpolated.isUndefined() && !interpolated.isBool()) {
        fail(error, QStringLiteral("\"interpolated\" must be true or false."));
        return std::nullopt;
    }
    // Not stated means true: "fill-opacity" may be interpolated over zoom, while "fill-sort-key"
    // states false.
    info.interpolated = interpolated.toBool(true);
    const QJsonValue defaultJson = json.value(QLatin1String("default"));
    // Only an absent key leaves the property without a default, as for "fill-pattern"; an explicit
    // null goes to the compiler like other values.
    if (!defaultJson.isUndefined()) {
        // The default is a constant of the property's own type (a colour text becomes a colour).
        QString message;
        // [0, 0] becomes ["literal", [0, 0]], since a bare array would be read as an expression
        // headed by its first element. Unlike StyleProperty::read(), this wraps every array, so a
        // default written as an array is always data.
        const QJsonValue wrapped = defaultJson.isArray()
            ? QJsonValue(QJsonArray { QStringLiteral("literal"), defaultJson })
            : defaultJson;
        const StyleExpression expression = StyleExpression::compile(wrapped, info.type, &message);
        StyleValue value;
        // The order matters: evaluation is tried only on a valid expression, and whichever step
        // fails leaves its reason in `message`. The empty context fits, as a default is computed
        // once here and then used for all features and zooms.
        if (!expression.isValid() || !expression.evaluate({}, value, &message)) {
            fail(error, QStringLiteral("\"default\": %1").arg(message));
            return std::nullopt;
        }
        info.defaultValue = value;
    }
    return info;
}

// Looks up the built-in table with a key made by tableKey(). An unknown name, a property of
// another layer type and a property of the other group all give nothing, and the caller cannot
// tell these apart. The first call pays for building the table.
std::optional<StylePropertyInfo> StylePropertyInfo::find(
    StyleLayerType layer, StylePropertyGroup group, QStringView name)
{
    const Table &t = table();
    const auto it = t.constFind(tableKey(layer, group, name));
    if (it == t.constEnd())
        return std::nullopt;
    // The caller gets its own copy and can change it without touching the shared table.
    return *it;
}

} // namespace qvn::mapstyle
