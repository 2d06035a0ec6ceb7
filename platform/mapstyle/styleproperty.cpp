// SPDX-License-Identifier: MIT
#include "platform/mapstyle/styleproperty.h"

#include <QJsonArray>

namespace qvn::mapstyle {

// Turns the JSON of one style property into a compiled expression checked against its description,
// then yields a value for a feature and zoom. read() does all the checking before it builds the
// object through this constructor and moves the expression in. An object made by the constructor
// alone has no valid expression, so evaluate() goes straight to the default.
StyleProperty::StyleProperty(QString name, StylePropertyInfo info)
    : m_name(std::move(name))
    , m_info(std::move(info))
{
}

std::optional<StyleProperty> StyleProperty::read(
    const QString &name, const StylePropertyInfo &info, const QJsonValue &value, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (value.isObject())
        return fail(QStringLiteral("Property functions are not supported; use an expression."));
    if (value.isNull() || value.isUndefined())
        return fail(QStringLiteral("A property value may not be null."));
    // An array is an expression unless the property takes arrays and the array does not start
    // with an operator (a font list, a dash pattern).
    QJsonValue source = value;
    // The wrapping makes the compiler take the array as data: a dash pattern [2, 1] becomes
    // ["literal", [2, 1]].
    if (value.isArray() && info.type.kind == StyleType::Kind::array && !StyleExpression::isExpression(value))
        source = QJsonArray { QStringLiteral("literal"), value };
    QString message;
    StyleExpression expression = StyleExpression::compile(source, info.type, &message);
    if (!expression.isValid())
        return fail(message);
    if (const auto zoomError = expression.zoomCurveError(info.interpolated))
        return fail(*zoomError);
    // Only a constant has its text known at this point; the result of any other expression is not
    // compared with the list here.
    if (!info.enumValues.isEmpty() && expression.isConstant()) {
        StyleValue constant;
        expression.evaluate({}, constant);
        if (!info.enumValues.contains(constant.toString()))
            return fail(QStringLiteral("Expected one of [%1], \"%2\" found.")
                            .arg(info.enumValues.join(QStringLiteral(", ")), constant.toString()));
    }
    StyleProperty property(name, info);
    property.m_expression = std::move(expression);
    return property;
}

std::optional<StyleValue> StyleProperty::evaluate(const StyleFeature *feature, double zoom) const
{
    if (m_expression.isValid()) {
        StyleValue value;
        // No message is requested, so a failed evaluation shows up only as the default.
        if (m_expression.evaluate(StyleEvaluationContext { feature, zoom }, value))
            return value;
    }
    return m_info.defaultValue;
}

} // namespace qvn::mapstyle
