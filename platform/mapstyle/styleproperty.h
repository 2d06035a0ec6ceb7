// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/styleexpression.h"
#include "platform/mapstyle/stylepropertyinfo.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace qvn::mapstyle {

/// One layout or paint property of a layer: its description and its compiled value (a constant or
/// an expression). Plain value; copies share the compiled expression; evaluation is thread-safe.
class StyleProperty
{
public:
    StyleProperty() = default;
    /// A property the document leaves out: its value is the description's default.
    explicit StyleProperty(QString name, StylePropertyInfo info);

    /// Reads a property value as a style document writes it: an expression (an array whose first
    /// element names an operator), a legacy function object (not supported) or a constant, checked
    /// against `info` (an enumeration's constant must be one of its texts). Nothing, with the reason
    /// in `error`, when it does not compile.
    [[nodiscard]] static std::optional<StyleProperty> read(const QString &name, const StylePropertyInfo &info,
        const QJsonValue &value, QString *error = nullptr);

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const StylePropertyInfo &info() const { return m_info; }
    [[nodiscard]] const StyleExpression &expression() const { return m_expression; }
    /// True when the document set this property.
    [[nodiscard]] bool isSet() const { return m_expression.isValid(); }

    /// The value for a feature (none: a layer-wide value) at a zoom level: the expression's value,
    /// or the default when the document leaves the property out or evaluation fails (a feature
    /// property of the wrong type, say). Nothing when there is no default either.
    [[nodiscard]] std::optional<StyleValue> evaluate(const StyleFeature *feature, double zoom) const;

private:
    QString m_name;
    StylePropertyInfo m_info;
    StyleExpression m_expression;
};

} // namespace qvn::mapstyle
