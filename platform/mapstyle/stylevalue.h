// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylecolor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace qvn::mapstyle {

/// One value the style evaluator reads or produces: null, boolean, number, text, colour, array
/// or object. Arrays and objects stay JSON (no expression of the subset builds them; they come
/// from literals and feature properties). Plain value, cheap to copy (texts and JSON are shared).
class StyleValue
{
public:
    enum class Kind : quint8 { null, boolean, number, string, color, array, object };

    StyleValue() = default;
    [[nodiscard]] static StyleValue fromBool(bool value);
    [[nodiscard]] static StyleValue fromNumber(double value);
    [[nodiscard]] static StyleValue fromString(const QString &value);
    [[nodiscard]] static StyleValue fromColor(const StyleColor &value);
    /// JSON as it stands: texts stay texts (never colours), arrays and objects stay JSON.
    [[nodiscard]] static StyleValue fromJson(const QJsonValue &value);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isNull() const { return m_kind == Kind::null; }
    [[nodiscard]] bool toBool() const { return m_bool; }
    [[nodiscard]] double toNumber() const { return m_number; }
    [[nodiscard]] const QString &toString() const { return m_string; }
    [[nodiscard]] const StyleColor &toColor() const { return m_color; }
    [[nodiscard]] QJsonArray toArray() const { return m_json.toArray(); }
    [[nodiscard]] QJsonObject toObject() const { return m_json.toObject(); }

    /// The value as JSON; a colour becomes its "rgba(r,g,b,a)" text, a non-finite number null.
    [[nodiscard]] QJsonValue toJson() const;
    /// The text a value turns into where text is wanted: "" for null, "true"/"false", the
    /// shortest decimal of a number, the text itself, "rgba(…)" for a colour, compact JSON for an
    /// array or object.
    [[nodiscard]] QString toText() const;
    /// "null", "boolean", "number", "string", "color", "array" or "object".
    [[nodiscard]] static QString kindName(Kind kind);

    /// Strict equality: same kind and same value (no number/text coercion; 0 == -0; NaN never
    /// equals anything). Arrays and objects compare by content.
    friend bool operator==(const StyleValue &a, const StyleValue &b);

private:
    Kind m_kind = Kind::null;
    bool m_bool = false;
    double m_number = 0;
    StyleColor m_color;
    QString m_string;
    QJsonValue m_json; // arrays and objects
};

} // namespace qvn::mapstyle
