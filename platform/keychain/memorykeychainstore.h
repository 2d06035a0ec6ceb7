// SPDX-License-Identifier: MIT
#pragma once

#include "platform/keychain/keychainstore.h"

#include <QHash>
#include <QMutex>

namespace qvn {

/// A keychain held in memory for tests and tools: nothing reaches the disk. It remembers each
/// item's accessibility so tests can check what the caller asked for, and it can be told to
/// fail like a locked or unreachable store, or to hold bytes no caller wrote.
class MemoryKeychainStore : public KeychainStore
{
public:
    /// The error text of a switched-off read or write.
    static constexpr QLatin1StringView kFailureText { "the in-memory keychain is set to fail" };

    KeychainResult<std::optional<QByteArray>> read(const QString &account) override;
    KeychainResult<void> write(
        const QByteArray &data, const QString &account, KeychainAccessibility accessible) override;
    KeychainResult<void> remove(const QString &account) override;

    /// While set, every read fails with kFailureText (as a locked collection would).
    void setFailReads(bool fail);
    /// While set, every write and remove fails with kFailureText and changes nothing.
    void setFailWrites(bool fail);
    /// Puts `bytes` in as the account's item whatever the switches say: what a damaged item,
    /// or one from an older version, looks like to the store's users.
    void hold(const QString &account, const QByteArray &bytes,
        KeychainAccessibility accessible = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);

    /// The item's bytes whatever the switches say; nothing when there is no item.
    [[nodiscard]] std::optional<QByteArray> held(const QString &account) const;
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
    bool m_failReads = false;
    bool m_failWrites = false;
};

} // namespace qvn
