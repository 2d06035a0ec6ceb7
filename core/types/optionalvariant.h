// SPDX-License-Identifier: MIT
#pragma once

#include <QVariant>
#include <optional>

namespace qvn {

/// An optional value as QML sees it: the value, or an invalid QVariant (undefined in QML) when
/// there is none. Header-only, so engine modules can use it without linking the core.
template <typename T> [[nodiscard]] QVariant optionalVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace qvn
