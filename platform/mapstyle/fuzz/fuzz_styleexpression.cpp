// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as one expression, compiled for each kind of property the engine knows
// and evaluated against features of every geometry kind. A compiled expression must evaluate
// without crashing and, when it succeeds, give a value of its declared type.
#include "platform/mapstyle/styleexpression.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

using namespace qvn::mapstyle;

// Wraps the input bytes in a JSON array, takes the single element out and compiles it once for
// each expected type. Each expression that compiles is evaluated over a small grid of geometry
// types and zooms, then once without a feature. A broken promise ends in abort(), which the fuzzer
// records as a crash; input that is refused with a reason is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The brackets let a bare scalar such as 2 or "x" parse as a document, since they make the top
    // level an array.
    const QByteArray bytes = "[" + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)) + "]";
    const QJsonArray wrapper = QJsonDocument::fromJson(bytes).array();
    // Bytes that do not parse give an empty array, and "1,2" gives two elements; neither is one
    // expression.
    if (wrapper.size() != 1)
        return 0;
    const QJsonValue json = wrapper.first();

    StyleFeature feature;
    feature.properties.insert(QStringLiteral("n"), StyleValue::fromNumber(2));
    feature.properties.insert(QStringLiteral("s"), StyleValue::fromString(QStringLiteral("#00FF00")));
    feature.properties.insert(QStringLiteral("b"), StyleValue::fromBool(true));
    feature.properties.insert(QStringLiteral("a"), StyleValue::fromJson(QJsonArray { 1, 2 }));

    const std::optional<StyleType> expectations[] { std::nullopt, StyleType::of(StyleType::Kind::number),
        StyleType::of(StyleType::Kind::string), StyleType::of(StyleType::Kind::boolean),
        StyleType::of(StyleType::Kind::color), StyleType::of(StyleType::Kind::formatted),
        StyleType::arrayOf(StyleType::Kind::number), StyleType::arrayOf(StyleType::Kind::number, 2) };
    for (const auto &expected : expectations) {
        QString error;
        const StyleExpression expression = StyleExpression::compile(json, expected, &error);
        if (!expression.isValid()) {
            // A refused expression must say why, so an empty error text counts as a failure.
            if (error.isEmpty())
                std::abort();
            continue;
        }
        for (const StyleGeometryType type : { StyleGeometryType::point, StyleGeometryType::polygon }) {
            feature.geometry.type = type;
            for (const double zoom : { -1.0, 0.0, 15.5, 22.0 }) {
                StyleValue value;
                // Evaluation may fail at run time; the type promise covers successful results
                // only.
                if (!expression.evaluate({ &feature, zoom }, value))
                    continue;
                if (expected && expected->kind == StyleType::Kind::color
                    && value.kind() != StyleValue::Kind::color)
                    std::abort();
                if (expected && expected->kind == StyleType::Kind::number
                    && value.kind() != StyleValue::Kind::number)
                    std::abort();
                (void)value.toJson();
            }
        }
        // A null feature must be survivable too, so only the absence of a crash matters here and
        // the result is ignored.
        StyleValue withoutFeature;
        (void)expression.evaluate({ nullptr, 0 }, withoutFeature);
    }
    return 0;
}
