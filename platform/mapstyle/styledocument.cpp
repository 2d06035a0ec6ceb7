// SPDX-License-Identifier: MIT
#include "platform/mapstyle/styledocument.h"

#include "platform/mapstyle/stylelimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qvn::mapstyle {

namespace {

// Reads one layer; nothing, with the reason, when the layer must be skipped.
class LayerReader
{
public:
    // Reads a style document into sources, layers and a list of errors, keeping whatever is
    // usable. StyleDocument::read() parses the bytes and passes the object to fromJson(), which
    // reads the sources first because a LayerReader looks each layer's source up in the document
    // it refers to. A refused layer leaves one error and the next is still read. insertLayer()
    // sends later additions through the same LayerReader, so they meet the same rules.
    LayerReader(const StyleDocument &document)
        : m_document(document)
    {
    }

    // Checks the keys in a fixed order and stops at the first fault, so one message describes one
    // layer. `error` must not be null, since fail() writes to it without a test. The id is only
    // copied: both callers check that it is present and unique before they call.
    std::optional<StyleLayer> read(const QJsonObject &json, QString *error)
    {
        StyleLayer layer;
        layer.id = json.value(QLatin1String("id")).toString();

        const QJsonValue typeJson = json.value(QLatin1String("type"));
        const auto type = styleLayerTypeFromName(typeJson.toString());
        if (!type)
            return fail(error,
                QStringLiteral("type: \"%1\" is not a layer type this engine reads.")
                    .arg(typeJson.isString() ? typeJson.toString() : QStringLiteral("(missing)")));
        layer.type = *type;

        const QJsonValue source = json.value(QLatin1String("source"));
        // A background layer draws no source data, so a "source" on it is ignored and
        // `layer.source` stays empty.
        if (layer.type != StyleLayerType::background) {
            if (!source.isString())
                return fail(error,
                    QStringLiteral("source: a %1 layer needs a source.").arg(styleLayerTypeName(*type)));
            layer.source = source.toString();
            // The source must already be in the document, which is why sources are read or added
            // before the layers that use them.
            if (!m_document.source(layer.source))
                return fail(error, QStringLiteral("source: \"%1\" is not declared.").arg(layer.source));
        }
        const QJsonValue sourceLayer = json.value(QLatin1String("source-layer"));
        // Left out is fine, but a value of another type is refused instead of being read as an
        // empty name.
        if (!sourceLayer.isUndefined()) {
            if (!sourceLayer.isString())
                return fail(error, QStringLiteral("source-layer: expected a string."));
            layer.sourceLayer = sourceLayer.toString();
        }

        // Both limits share one check by pairing each key with a pointer to the field it fills. A
        // missing key leaves that field at its default.
        for (const auto &[key, target] : { std::pair { QLatin1String("minzoom"), &layer.minzoom },
                 std::pair { QLatin1String("maxzoom"), &layer.maxzoom } }) {
            const QJsonValue value = json.value(key);
            if (value.isUndefined())
                continue;
            const double zoom = value.toDouble(std::nan(""));
            // Written as a negated range so that NaN, the fallback for a value that is not a
            // number, fails as well. Both ends are allowed: 0 and 24 pass, 24.5 does not.
            if (!value.isDouble() || !(zoom >= 0 && zoom <= 24))
                return fail(error, QStringLiteral("%1: expected a number from 0 to 24.").arg(key));
            *target = zoom;
        }

        const QJsonValue filter = json.value(QLatin1String("filter"));
        if (!filter.isUndefined()) {
            QString message;
            // Compiled with a boolean expectation, so a filter that cannot give true or false is
            // refused now and not at each feature.
            layer.filter
                = StyleExpression::compile(filter, StyleType::of(StyleType::Kind::boolean), &message);
            if (!layer.filter.isValid())
                return fail(error, QStringLiteral("filter: %1").arg(message));
        }

        // Layout is read before paint, and a failure there stops the second call, so `error` keeps
        // the first message.
        if (!readGroup(json, layer, StylePropertyGroup::layout, error)
            || !readGroup(json, layer, StylePropertyGroup::paint, error))
            return std::nullopt;
        for (const StyleProperty &property : layer.layout) {
            if (property.name() == QLatin1String("visibility")) {
                // Visibility is settled once for the layer, so an expression that depends on zoom
                // or on a feature cannot be used.
                if (!property.expression().isConstant())
                    return fail(
                        error, QStringLiteral("layout.visibility: expected \"visible\" or \"none\"."));
                StyleValue value;
                // The empty context is enough because the expression was just found to be
                // constant.
                property.expression().evaluate({}, value);
                layer.visible = value.toString() != QLatin1String("none");
            }
        }
        return layer;
    }

private:
    // Returns nullopt_t so that read() can store the message and give up in one statement;
    // readGroup() uses it for the message alone and returns false itself.
    static std::nullopt_t fail(QString *error, const QString &message)
    {
        *error = message;
        return std::nullopt;
    }

    // Appends the properties of one group to the matching list in `layer`. A missing group is a
    // success with nothing added. One unknown or unreadable property returns false, and read()
    // then drops the whole layer, so properties already appended never reach the document.
    bool readGroup(const QJsonObject &json, StyleLayer &layer, StylePropertyGroup group, QString *error)
    {
        const QLatin1String groupName
            = group == StylePropertyGroup::layout ? QLatin1String("layout") : QLatin1String("paint");
        const QJsonValue value = json.value(groupName);
        if (value.isUndefined())
            return true;
        if (!value.isObject()) {
            fail(error, QStringLiteral("%1: expected an object.").arg(groupName));
            return false;
        }
        const QJsonObject properties = value.toObject();
        if (properties.size() > StyleLimits::maxArrayLength) {
            fail(error, QStringLiteral("%1: too many properties.").arg(groupName));
            return false;
        }
        std::vector<StyleProperty> &target = group == StylePropertyGroup::layout ? layer.layout : layer.paint;
        // QJsonObject iterates in key order, so the properties are stored sorted by name and not
        // as written in the document.
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString name = it.key();
            // The lookup depends on layer type and group as well as name, so a paint property
            // placed under "layout" is not found.
            const auto info = StylePropertyInfo::find(layer.type, group, name);
            if (!info) {
                fail(error,
                    QStringLiteral("%1.%2: not a %1 property of a %3 layer.")
                        .arg(groupName, name, styleLayerTypeName(layer.type)));
                return false;
            }
            QString message;
            auto property = StyleProperty::read(name, *info, it.value(), &message);
            if (!property) {
                fail(error, QStringLiteral("%1.%2: %3").arg(groupName, name, message));
                return false;
            }
            target.push_back(std::move(*property));
        }
        return true;
    }

    // Held by reference: the document must outlive the reader, and sources added to it later are
    // seen by the next lookup.
    const StyleDocument &m_document;
};

// A faulty entry is reported and passed over while the others are kept. Layers that name it are
// then refused as using an undeclared source.
void readSources(const QJsonValue &json, StyleDocument &document)
{
    if (json.isUndefined())
        return;
    if (!json.isObject()) {
        document.errors.push_back({ QString(), QStringLiteral("sources: expected an object.") });
        return;
    }
    const QJsonObject sources = json.toObject();
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        // A value that is not an object turns into an empty one here, so reading "type" from it is
        // harmless and gives an empty text.
        const QJsonObject source = it.value().toObject();
        const QString type = source.value(QLatin1String("type")).toString();
        if (!it.value().isObject() || type.isEmpty()) {
            document.errors.push_back({ QString(),
                QStringLiteral("source \"%1\": expected an object with a \"type\".").arg(it.key()) });
            continue;
        }
        // Any non-empty type is accepted, and `data` is kept as raw JSON without being read here.
        document.sources.push_back(StyleSource { it.key(), type,
            source.value(QLatin1String("url")).toString(), source.value(QLatin1String("data")) });
    }
}

} // namespace

// An empty `layer` marks an error about the document as a whole, which is shown without the
// prefix.
QString StyleError::toString() const
{
    return layer.isEmpty() ? message : QStringLiteral("layer \"%1\": %2").arg(layer, message);
}

StyleDocument StyleDocument::read(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &parseError);
    // The parse error is tested first because it has an offset to report; valid JSON such as [1]
    // gets the second message.
    if (parseError.error != QJsonParseError::NoError || !parsed.isObject()) {
        StyleDocument document;
        document.errors.push_back({ QString(),
            parseError.error != QJsonParseError::NoError
                ? QStringLiteral("Not JSON: %1 at offset %2.")
                      .arg(parseError.errorString())
                      .arg(parseError.offset)
                : QStringLiteral("A style document must be a JSON object.") });
        return document;
    }
    return fromJson(parsed.object());
}

// Keeps going after most faults, so a caller must look at `errors` as well as at the layers it
// gets. Only a "layers" value that is not an array ends the reading early.
StyleDocument StyleDocument::fromJson(const QJsonObject &json)
{
    StyleDocument document;
    const QJsonValue version = json.value(QLatin1String("version"));
    // toInt() gives 0 for a missing version, for the text "8" and for 8.5, so all of these are
    // reported below.
    document.version = version.toInt();
    if (document.version != 8)
        document.errors.push_back({ QString(), QStringLiteral("version: expected 8.") });
    document.name = json.value(QLatin1String("name")).toString();
    document.glyphs = json.value(QLatin1String("glyphs")).toString();
    readSources(json.value(QLatin1String("sources")), document);

    const QJsonValue layersJson = json.value(QLatin1String("layers"));
    if (!layersJson.isArray()) {
        document.errors.push_back({ QString(), QStringLiteral("layers: expected an array.") });
        return document;
    }
    const QJsonArray layers = layersJson.toArray();
    QSet<QString> ids;
    // Created after readSources() so that the lookups of the first layer already succeed.
    LayerReader reader(document);
    for (qsizetype i = 0; i < layers.size(); ++i) {
        // Names the layer in errors raised before it has a usable id.
        const QString position = QStringLiteral("layers[%1]").arg(i);
        // The first layer past the limit ends the loop with a single error for all the rest. With
        // 3 layers too many, it names this one and the 2 after it.
        if (i >= StyleLimits::maxLayers) {
            document.errors.push_back({ position,
                QStringLiteral("More than %1 layers: this one and the %2 after it are skipped.")
                    .arg(StyleLimits::maxLayers)
                    .arg(layers.size() - i - 1) });
            break;
        }
        if (!layers.at(i).isObject()) {
            document.errors.push_back({ position, QStringLiteral("A layer must be an object.") });
            continue;
        }
        const QJsonObject layerJson = layers.at(i).toObject();
        const QJsonValue id = layerJson.value(QLatin1String("id"));
        if (!id.isString() || id.toString().isEmpty()) {
            document.errors.push_back({ position, QStringLiteral("id: expected a non-empty string.") });
            continue;
        }
        if (ids.contains(id.toString())) {
            document.errors.push_back(
                { id.toString(), QStringLiteral("id: the same id as an earlier layer.") });
            continue;
        }
        // Recorded before the layer is read, so an id stays taken even when its layer is refused,
        // and a later layer with the same id is still a duplicate.
        ids.insert(id.toString());
        QString message;
        if (auto layer = reader.read(layerJson, &message))
            document.layers.push_back(std::move(*layer));
        else
            document.errors.push_back({ id.toString(), message });
    }
    return document;
}

// Adds a source that starts as an empty FeatureCollection, so layers can refer to it before there
// is any data. An empty or already used id returns false and changes nothing.
bool StyleDocument::addGeoJsonSource(const QString &id)
{
    if (id.isEmpty() || source(id))
        return false;
    sources.push_back(StyleSource { id, QStringLiteral("geojson"), QString(),
        QJsonObject { { QLatin1String("type"), QLatin1String("FeatureCollection") },
            { QLatin1String("features"), QJsonArray {} } } });
    return true;
}

// Checks everything before it touches `layers`, so a refusal leaves the document as it was. The
// layer's source must be declared already, for example with addGeoJsonSource().
bool StyleDocument::insertLayer(const QJsonObject &json, QStringView beforeId, StyleError *error)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    // `error` may be null here, unlike in LayerReader, which is why the reader below writes to a
    // local message.
    auto refuse = [&](const QString &layer, const QString &message) {
        if (error)
            *error = { layer, message };
        return false;
    };
    if (!id.isString() || id.toString().isEmpty())
        return refuse(QStringLiteral("(new layer)"), QStringLiteral("id: expected a non-empty string."));
    if (layer(id.toString()))
        return refuse(id.toString(), QStringLiteral("id: the same id as an earlier layer."));
    // Tested before the insertion, so the list can reach the limit but not pass it.
    if (layers.size() >= std::size_t(StyleLimits::maxLayers))
        return refuse(id.toString(), QStringLiteral("More than %1 layers.").arg(StyleLimits::maxLayers));
    QString message;
    std::optional<StyleLayer> read = LayerReader(*this).read(json, &message);
    if (!read)
        return refuse(id.toString(), message);
    auto at = layers.end();
    if (!beforeId.isEmpty()) {
        // An id that is not found leaves `at` at the end, so the layer is appended just as with an
        // empty `beforeId`.
        at = std::find_if(
            layers.begin(), layers.end(), [&](const StyleLayer &l) { return l.id == beforeId; });
    }
    layers.insert(at, std::move(*read));
    return true;
}

// Searches from the front and returns a pointer into the document, or null when no layer has the
// id. The pointer must not outlive the document.
const StyleLayer *StyleDocument::layer(QStringView id) const
{
    for (const StyleLayer &layer : layers) {
        if (layer.id == id)
            return &layer;
    }
    return nullptr;
}

// Also the test for whether a source is declared, used by LayerReader for each layer that needs
// one and by addGeoJsonSource() to refuse duplicates.
const StyleSource *StyleDocument::source(QStringView id) const
{
    for (const StyleSource &source : sources) {
        if (source.id == id)
            return &source;
    }
    return nullptr;
}

} // namespace qvn::mapstyle
