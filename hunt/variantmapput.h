// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariantMap>

namespace qvn {

/// Sets `key` (Latin-1) of `map` to `value`: the hunt's screens build the rows QML reads so.
inline void put(QVariantMap &map, const char *key, const QVariant &value)
{
    map.insert(QString::fromLatin1(key), value);
}

} // namespace qvn
