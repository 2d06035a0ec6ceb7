// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylevalue.h"

#include "platform/mapstyle/stylenumber.h"

#include <QJsonDocument>
#include <cmath>

namespace qvn::mapstyle {

// Builds, converts and compares runtime values, each a tag plus the one member that the tag
// selects. The from functions set the tag and its member together, and the readers switch on the
// tag and touch no other member. Arrays and objects are kept whole as JSON, so their elements do
// not become values of this class here.
StyleValue StyleValue::fromBool(bool value)
{
    StyleValue v;
    v.m_kind = Kind::boolean;
    v.m_bool = value;
    return v;
}

StyleValue StyleValue::fromNumber(double value)
{
    StyleValue v;
    v.m_kind = Kind::number;
    v.m_number = value;
    return v;
}

StyleValue StyleValue::fromString(const QString &value)
{
    StyleValue v;
    v.m_kind = Kind::string;
    v.m_string = value;
    return v;
}

StyleValue StyleValue::fromColor(const StyleColor &value)
{
    StyleValue v;
    v.m_kind = Kind::color;
    v.m_color = value;
    return v;
}

// A text stays a string even when it spells a colour such as "#000000"; colours enter through
// fromColor() alone. Null and a missing value both give a default-constructed value.
StyleValue StyleValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return fromBool(value.toBool());
    case QJsonValue::Double:
        return fromNumber(value.toDouble());
    case QJsonValue::String:
        return fromString(value.toString());
    case QJsonValue::Array:
    case QJsonValue::Object: {
        StyleValue v;
        v.m_kind = value.isArray() ? Kind::array : Kind::object;
        v.m_json = value;
        return v;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QJsonValue StyleValue::toJson() const
{
    switch (m_kind) {
    case Kind::null:
        return QJsonValue::Null;
    case Kind::boolean:
        return m_bool;
    case Kind::number:
        // JSON cannot express NaN or an infinity, so these become null, whereas toText() spells
        // them out.
        return std::isfinite(m_number) ? QJsonValue(m_number) : QJsonValue(QJsonValue::Null);
    case Kind::string:
        return m_string;
    case Kind::color:
        // The colour leaves as text, so passing the result to fromJson() gives a string and not a
        // colour.
        return m_color.toString();
    case Kind::array:
    case Kind::object:
        return m_json;
    }
    return QJsonValue::Null;
}

QString StyleValue::toText() const
{
    switch (m_kind) {
    case Kind::null:
        return QString();
    case Kind::boolean:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::number:
        // Gives the shortest digits that read back exactly: 1.0 becomes "1" and 1e21 becomes
        // "1e+21".
        return shortestNumber(m_number);
    case Kind::string:
        return m_string;
    case Kind::color:
        return m_color.toString();
    case Kind::array:
        // The compact form adds no spaces or line breaks, so the array 1, 2 becomes "[1,2]".
        // QJsonDocument is built from either an array or an object, hence the two cases.
        return QString::fromUtf8(QJsonDocument(m_json.toArray()).toJson(QJsonDocument::Compact));
    case Kind::object:
        return QString::fromUtf8(QJsonDocument(m_json.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

QString StyleValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::null:
        return QStringLiteral("null");
    case Kind::boolean:
        return QStringLiteral("boolean");
    case Kind::number:
        return QStringLiteral("number");
    case Kind::string:
        return QStringLiteral("string");
    case Kind::color:
        return QStringLiteral("color");
    case Kind::array:
        return QStringLiteral("array");
    case Kind::object:
        return QStringLiteral("object");
    }
    return QStringLiteral("null");
}

bool operator==(const StyleValue &a, const StyleValue &b)
{
    // Values of different kinds are never equal: the number 1 differs from the string "1", and a
    // colour differs from its own text. This also ensures that the switch compares members that
    // are in use on both sides.
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case StyleValue::Kind::null:
        return true;
    case StyleValue::Kind::boolean:
        return a.m_bool == b.m_bool;
    case StyleValue::Kind::number:
        // Compares exactly, with no tolerance: 0 equals -0, and NaN does not equal even itself.
        return a.m_number == b.m_number;
    case StyleValue::Kind::string:
        return a.m_string == b.m_string;
    case StyleValue::Kind::color:
        return a.m_color == b.m_color;
    case StyleValue::Kind::array:
    case StyleValue::Kind::object:
        return a.m_json == b.m_json;
    }
    return false;
}

} // namespace qvn::mapstyle
