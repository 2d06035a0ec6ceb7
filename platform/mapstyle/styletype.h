// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylevalue.h"

#include <QString>
#include <optional>

namespace qvn::mapstyle {

/// The static type of an expression, as the MapLibre style format types them: `value` is
/// "any type, checked when evaluated"; `formatted` is the type of "text-field", any value turned
/// into text. Arrays carry their item type and, when fixed, their length.
struct StyleType
{
    enum class Kind : quint8 { null, number, string, boolean, color, object, value, array, formatted };

    Kind kind = Kind::value;
    Kind item = Kind::value; ///< arrays only
    int length = -1; ///< arrays only; -1: any length

    [[nodiscard]] static StyleType of(Kind kind) { return StyleType { kind, Kind::value, -1 }; }
    [[nodiscard]] static StyleType arrayOf(Kind item, int length = -1)
    {
        return { Kind::array, item, length };
    }
    /// The type of a runtime value (an array's item type is the common kind of its elements,
    /// else `value`; its length is fixed).
    [[nodiscard]] static StyleType ofValue(const StyleValue &value);

    /// "number", "array<number, 2>", "array<string>", "value", ….
    [[nodiscard]] QString name() const;

    /// Nothing when a value of type `actual` may stand where `expected` is wanted, else the error
    /// text ("Expected number but found string instead.").
    [[nodiscard]] static std::optional<QString> checkSubtype(
        const StyleType &expected, const StyleType &actual);

    friend bool operator==(const StyleType &, const StyleType &) = default;
};

} // namespace qvn::mapstyle
