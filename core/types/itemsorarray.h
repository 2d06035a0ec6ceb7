// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/jsoncodec.h"

namespace qvn {

/// A list answer: a bare JSON array, or an object holding the array under one of the keys
/// "items", "results", "data", "events", "devices", "friends", "groups", "dishes", "canteens",
/// "courses", "hits" (tried in this order; the first whose array reads wholly wins). An array
/// with one unreadable element fails the whole-array reading; an object where no key yields a
/// readable array gives an empty list; a value that is neither fails.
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
        for (const char *key : kListKeys) {
            const QJsonValue inner = object.value(QLatin1String(key));
            if (!inner.isArray())
                continue;
            try {
                return { JsonCodec<QList<T>>::decode(inner) };
            } catch (const JsonDecodeError &) {
                // this key's array does not read; the next key may
            }
        }
        return {};
    }
};

} // namespace qvn
