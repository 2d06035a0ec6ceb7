// SPDX-License-Identifier: MIT
#pragma once

#include "platform/keychain/keychainstore.h"

#include <QHash>
#include <QMutex>

namespace qvn {

/// A keychain held in memory for tests and tools: nothing reaches the disk. It remembers each
/// item's accessibility so tests can check what the caller asked for.
class MemoryKeychainStore : public KeychainStore
{
public:
    std::optional<QByteArray> read(const QString &account) override;
    void write(const QByteArray &data, const QString &account, KeychainAccessibility accessible) override;
    void remove(const QString &account) override;

    /// The accessibility the item was written with; nothing when there is no item.
    [[nodiscard]] std::optional<KeychainAccessibility> accessibility(const QString &account) const;
    [[nodiscard]] qsizetype size() const;

private:
    struct Item
    {
        QByteArray data;
        KeychainAccessibility accessible;
    };
    mutable QMutex m_mutex;
    QHash<QString, Item> m_items;
};

} // namespace qvn
