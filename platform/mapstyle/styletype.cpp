// SPDX-License-Identifier: MIT
#include "platform/mapstyle/styletype.h"

namespace qvn::mapstyle {

namespace {

// Gives types their text form and decides whether one type may stand where another is wanted.
// ofValue() derives a type from a runtime value, classifying array elements with kindOfJson().
// checkSubtype() compares two types and, on a mismatch, builds its message from name(), which
// relies on this function for the single words. Nothing here keeps state.
QString kindName(StyleType::Kind kind)
{
    switch (kind) {
    case StyleType::Kind::null:
        return QStringLiteral("null");
    case StyleType::Kind::number:
        return QStringLiteral("number");
    case StyleType::Kind::string:
        return QStringLiteral("string");
    case StyleType::Kind::boolean:
        return QStringLiteral("boolean");
    case StyleType::Kind::color:
        return QStringLiteral("color");
    case StyleType::Kind::object:
        return QStringLiteral("object");
    case StyleType::Kind::value:
        return QStringLiteral("value");
    case StyleType::Kind::array:
        return QStringLiteral("array");
    case StyleType::Kind::formatted:
        return QStringLiteral("formatted");
    }
    return QStringLiteral("value");
}

// JSON has no colours, so a colour text inside an array counts as a string. A missing value counts
// as null.
StyleType::Kind kindOfJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return StyleType::Kind::boolean;
    case QJsonValue::Double:
        return StyleType::Kind::number;
    case QJsonValue::String:
        return StyleType::Kind::string;
    case QJsonValue::Array:
        return StyleType::Kind::array;
    case QJsonValue::Object:
        return StyleType::Kind::object;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return StyleType::Kind::null;
}

// Works in one direction: `value` accepts a number, but an item known only as `value` does not
// satisfy `number`.
bool kindIsSubtype(StyleType::Kind expected, StyleType::Kind actual)
{
    return expected == actual || expected == StyleType::Kind::value;
}

} // namespace

StyleType StyleType::ofValue(const StyleValue &value)
{
    switch (value.kind()) {
    case StyleValue::Kind::null:
        return of(Kind::null);
    case StyleValue::Kind::boolean:
        return of(Kind::boolean);
    case StyleValue::Kind::number:
        return of(Kind::number);
    case StyleValue::Kind::string:
        return of(Kind::string);
    case StyleValue::Kind::color:
        return of(Kind::color);
    case StyleValue::Kind::object:
        return of(Kind::object);
    case StyleValue::Kind::array: {
        const QJsonArray array = value.toArray();
        std::optional<Kind> item;
        // Looks for one kind shared by all elements: [1, 2] gives array<number, 2>, [1, "a"] gives
        // array<value, 2>. An empty array never sets `item` and ends as array<value, 0>.
        for (const QJsonValue &element : array) {
            const Kind k = kindOfJson(element);
            if (!item)
                item = k;
            else if (*item != k) {
                item = Kind::value;
                // Once two kinds differ, later elements cannot make the item type narrower again.
                break;
            }
        }
        return arrayOf(item.value_or(Kind::value), int(array.size()));
    }
    }
    return of(Kind::null);
}

QString StyleType::name() const
{
    if (kind != Kind::array)
        return kindName(kind);
    // A fixed length is shown even when the item type is `value`, so an empty array reads
    // "array<value, 0>"; the bare word "array" is left for any items and any length.
    if (length >= 0)
        return QStringLiteral("array<%1, %2>").arg(kindName(item)).arg(length);
    if (item != Kind::value)
        return QStringLiteral("array<%1>").arg(kindName(item));
    return QStringLiteral("array");
}

std::optional<QString> StyleType::checkSubtype(const StyleType &expected, const StyleType &actual)
{
    bool ok = false;
    if (expected.kind == Kind::array && actual.kind == Kind::array) {
        // An empty array has no item type and fits any array type of its length.
        const bool items
            = (actual.length == 0 && actual.item == Kind::value) || kindIsSubtype(expected.item, actual.item);
        // A wanted length of -1 accepts any length. Otherwise both must be equal, so an array of
        // unknown length is refused where array<number, 2> is wanted.
        ok = items && (expected.length < 0 || expected.length == actual.length);
    } else if (expected.kind == Kind::value) {
        // `value` takes arrays as well, whatever their items and length.
        ok = true;
    } else {
        ok = expected.kind == actual.kind;
    }
    if (ok)
        return std::nullopt;
    return QStringLiteral("Expected %1 but found %2 instead.").arg(expected.name(), actual.name());
}

} // namespace qvn::mapstyle
