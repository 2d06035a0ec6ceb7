// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a style document. Reading must keep its promises (every layer kept
// has a unique non-empty id, every error says something) and every kept layer's filter and
// properties must evaluate for features of each kind at any zoom without crashing.
#include "platform/mapstyle/styledocument.h"

#include <QSet>
#include <cstdint>
#include <cstdlib>

using namespace qvn::mapstyle;

namespace {

std::vector<StyleFeature> sampleFeatures()
{
    std::vector<StyleFeature> features;
    const StyleGeometryType types[] { StyleGeometryType::point, StyleGeometryType::lineString,
        StyleGeometryType::polygon, StyleGeometryType::unknown };
    const StyleValue values[] { StyleValue(), StyleValue::fromBool(true), StyleValue::fromNumber(3),
        StyleValue::fromString(QStringLiteral("#FF0000")), StyleValue::fromString(QStringLiteral("grass")) };
    int i = 0;
    for (const StyleGeometryType type : types) {
        StyleFeature feature;
        feature.geometry.type = type;
        for (const char *key : { "class", "fill", "h", "label", "kind", "name", "code", "sort" })
            feature.properties.insert(QLatin1String(key), values[(i++) % 5]);
        features.push_back(feature);
    }
    return features;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<StyleFeature> features = sampleFeatures();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const StyleDocument document = StyleDocument::read(bytes);
    QSet<QString> ids;
    for (const StyleError &error : document.errors) {
        if (error.message.isEmpty())
            std::abort();
    }
    for (const StyleLayer &layer : document.layers) {
        if (layer.id.isEmpty() || ids.contains(layer.id))
            std::abort();
        ids.insert(layer.id);
        for (const double zoom : { 0.0, 14.4, 16.8, 24.0 }) {
            (void)layer.showsAt(zoom);
            for (const StyleFeature &feature : features) {
                (void)layer.passes(feature, zoom);
                for (const auto *group : { &layer.layout, &layer.paint }) {
                    for (const StyleProperty &property : *group)
                        (void)property.evaluate(&feature, zoom);
                }
            }
        }
    }
    return 0;
}
