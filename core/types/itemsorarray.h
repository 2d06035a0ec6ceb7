// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/jsoncodec.h"

namespace qvn {

/// A list answer: a bare JSON array, or an object holding the array under one of the keys
/// "items", "results", "data", "events", "devices", "friends", "groups", "dishes", "canteens",
/// "courses", "hits" (tried in this order; the first whose array reads wholly wins). An array
/// with one unreadable element fails the whole-array reading; an object where no key yields a
/// readable array gives an empty list, unless one of those keys held an array that failed: then
/// the first such failure is thrown, as for a bare array (one malformed entry must not turn a
/// wrapped answer into a silent empty list). A value that is neither array nor object fails.
template <typename T> struct ItemsOrArray
{
    QList<T> items;
};

/// The list keys in the order they are tried.
inline constexpr std::array<const char *, 11> kListKeys = { "items", "results", "data", "events", "devices",
    "friends", "groups", "dishes", "canteens", "courses", "hits" };

template <typename T> struct JsonCodec<ItemsOrArray<T>>
{
    static QJsonValue encode(const ItemsOrArray<T> &value, JsonKeyStyle style)
    {
        return JsonCodec<QList<T>>::encode(value.items, style);
    }
    static ItemsOrArray<T> decode(const QJsonValue &json)
    {
        if (json.isArray())
            return { JsonCodec<QList<T>>::decode(json) };
        if (!json.isObject())
            throw JsonDecodeError(QStringLiteral("expected a list"));
        const QJsonObject object = json.toObject();
        std::optional<JsonDecodeError> firstFailure;
        for (const char *key : kListKeys) {
            const QJsonValue inner = object.value(QLatin1String(key));
            if (!inner.isArray())
                continue;
            try {
                return { JsonCodec<QList<T>>::decode(inner) };
            } catch (const JsonDecodeError &error) {
                // this key's array does not read; the next key may
                if (!firstFailure)
                    firstFailure = error.inside(QLatin1String(key));
            }
        }
        if (firstFailure)
            throw *firstFailure;
        return {};
    }
};

} // namespace qvn
