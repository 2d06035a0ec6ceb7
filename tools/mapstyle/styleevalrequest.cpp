// SPDX-License-Identifier: MIT
#include "tools/mapstyle/styleevalrequest.h"

#include "platform/mapstyle/styleexpression.h"
#include "platform/mapstyle/styleproperty.h"
#include "platform/mapstyle/stylepropertyinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace qvn::mapstyle {

namespace {

// A JSON value as compact text (QJsonDocument writes only arrays and objects).
QByteArray compact(const QJsonValue &value)
{
    // Wrapping the value in an array makes it writable; cutting the first and last byte takes the
    // brackets off again: 0.7 becomes [0.7], then 0.7.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray errorAnswer(const QString &message)
{
    // The message goes through the JSON writer, so quotes in it, as in the one about `kind`, are
    // escaped and the answer stays valid JSON on one line.
    return QByteArrayLiteral("{\"error\": ") + compact(message) + '}';
}

QByteArray valueAnswer(const StyleValue &value)
{
    // Put together by hand to get the space after the colon, which compact JSON leaves out; the
    // tool's test compares most values as exact text.
    return QByteArrayLiteral("{\"value\": ") + compact(value.toJson()) + '}';
}

} // namespace

// Checks the fields in a fixed order (kind, expr, zoom, feature, then propertySpec for values) and
// answers the first fault it meets, so a request with a bad kind and no expr gets the kind error.
QByteArray answerStyleEvalRequest(const QByteArray &line)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return errorAnswer(QStringLiteral("Not JSON: %1 at offset %2.")
                               .arg(parseError.errorString())
                               .arg(parseError.offset));
    // An array such as [1, 2] parses without error and is turned away here.
    if (!document.isObject())
        return errorAnswer(QStringLiteral("A request must be a JSON object."));
    const QJsonObject request = document.object();

    // A missing kind, or one that is not a string, reads as an empty string and so fails the same
    // check as an unknown one.
    const QString kind = request.value(QLatin1String("kind")).toString();
    if (kind != QLatin1String("filter") && kind != QLatin1String("value"))
        return errorAnswer(QStringLiteral("kind: expected \"filter\" or \"value\"."));
    const QJsonValue expr = request.value(QLatin1String("expr"));
    // Only an absent key is refused here; an explicit null goes on to the compiler as an
    // expression.
    if (expr.isUndefined())
        return errorAnswer(QStringLiteral("expr: missing."));
    const QJsonValue zoomJson = request.value(QLatin1String("zoom"));
    // An explicit null is an error for zoom, whereas for feature and propertySpec it counts as
    // absent.
    if (!zoomJson.isUndefined() && !(zoomJson.isDouble() && std::isfinite(zoomJson.toDouble())))
        return errorAnswer(QStringLiteral("zoom: expected a number."));
    const double zoom = zoomJson.toDouble(0);

    StyleFeature feature;
    const QJsonValue featureJson = request.value(QLatin1String("feature"));
    const bool hasFeature = !featureJson.isUndefined() && !featureJson.isNull();
    if (hasFeature) {
        if (!featureJson.isObject())
            return errorAnswer(QStringLiteral("feature: expected an object."));
        const QJsonObject f = featureJson.toObject();
        const QJsonValue type = f.value(QLatin1String("type"));
        if (!type.isUndefined() && !type.isString())
            return errorAnswer(QStringLiteral("feature.type: expected a string."));
        feature.geometry.type = styleGeometryTypeFromGeoJson(type.toString());
        const QJsonValue properties = f.value(QLatin1String("properties"));
        if (!properties.isUndefined() && !properties.isNull() && !properties.isObject())
            return errorAnswer(QStringLiteral("feature.properties: expected an object."));
        // Missing or null properties become an empty object here, so the feature simply has none.
        const QJsonObject object = properties.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            feature.properties.insert(it.key(), StyleValue::fromJson(it.value()));
    }
    // Null tells the evaluation that there is no feature at all, which differs from a feature
    // without properties. The pointer refers to the local above, so it is valid only within this
    // call.
    const StyleFeature *featurePointer = hasFeature ? &feature : nullptr;

    QString message;
    if (kind == QLatin1String("filter")) {
        const StyleExpression filter
            = StyleExpression::compile(expr, StyleType::of(StyleType::Kind::boolean), &message);
        if (!filter.isValid())
            return errorAnswer(message);
        StyleValue result;
        // A failed evaluation gives false through `ok`, without reading `result`, and its reason
        // is not reported.
        const bool ok = filter.evaluate(StyleEvaluationContext { featurePointer, zoom }, result);
        return valueAnswer(StyleValue::fromBool(ok && result.toBool()));
    }

    // Filters have returned by now, so a propertySpec sent with one is ignored, even a malformed
    // one.
    const QJsonValue infoJson = request.value(QLatin1String("propertySpec"));
    if (!infoJson.isUndefined() && !infoJson.isNull()) {
        if (!infoJson.isObject())
            return errorAnswer(QStringLiteral("propertySpec: expected an object."));
        const auto info = StylePropertyInfo::fromJson(infoJson.toObject(), &message);
        if (!info)
            return errorAnswer(QStringLiteral("propertySpec: %1").arg(message));
        const auto property = StyleProperty::read(QStringLiteral("value"), *info, expr, &message);
        if (!property)
            return errorAnswer(message);
        StyleValue value;
        // The default covers evaluation failures only; an expression that cannot be read has
        // already been answered with an error. For example, "tall" read for a number property with
        // default 0 answers {"value": 0}.
        if (property->expression().evaluate(StyleEvaluationContext { featurePointer, zoom }, value, &message))
            return valueAnswer(value);
        if (info->defaultValue)
            return valueAnswer(*info->defaultValue);
        return errorAnswer(message);
    }

    // No expected type is given, so the result may be of whatever type the expression yields.
    const StyleExpression expression = StyleExpression::compile(expr, std::nullopt, &message);
    if (!expression.isValid())
        return errorAnswer(message);
    StyleValue value;
    // Without a property description there is no default, so a failed evaluation is always
    // answered with its error.
    if (!expression.evaluate(StyleEvaluationContext { featurePointer, zoom }, value, &message))
        return errorAnswer(message);
    return valueAnswer(value);
}

} // namespace qvn::mapstyle
