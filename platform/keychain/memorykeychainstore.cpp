// SPDX-License-Identifier: MIT
#include "platform/keychain/memorykeychainstore.h"

namespace qvn {

// Keeps the items in a hash, with each method holding the one mutex for its whole run. The fail
// switches are checked before the hash is touched, so a failing call changes nothing. hold(),
// held(), accessibility() and size() skip the switches, which lets a test set up or inspect items
// while the store is failing.
KeychainResult<std::optional<QByteArray>> MemoryKeychainStore::read(const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (m_failReads)
        return KeychainError { QString(kFailureText) };
    const auto it = m_items.constFind(account);
    // A missing item is a successful result holding an empty optional, unlike the error above.
    if (it == m_items.cend())
        return std::optional<QByteArray>();
    // An item of zero bytes still gives an optional with a value, so it isn't taken for a missing
    // one.
    return std::optional<QByteArray>(it->data);
}

KeychainResult<void> MemoryKeychainStore::write(
    const QByteArray &data, const QString &account, KeychainAccessibility accessible)
{
    QMutexLocker lock(&m_mutex);
    if (m_failWrites)
        return KeychainError { QString(kFailureText) };
    // Replaces the bytes and the accessibility together if the account already has an item.
    m_items.insert(account, Item { data, accessible });
    return {};
}

KeychainResult<void> MemoryKeychainStore::remove(const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (m_failWrites)
        return KeychainError { QString(kFailureText) };
    // Does nothing when the account has no item, so that case succeeds as well.
    m_items.remove(account);
    return {};
}

void MemoryKeychainStore::setFailReads(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_failReads = fail;
}

void MemoryKeychainStore::setFailWrites(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_failWrites = fail;
}

void MemoryKeychainStore::hold(
    const QString &account, const QByteArray &bytes, KeychainAccessibility accessible)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(account, Item { bytes, accessible });
}

std::optional<QByteArray> MemoryKeychainStore::held(const QString &account) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind(account);
    if (it == m_items.cend())
        return std::nullopt;
    // Copied out before the lock is released, as a later write could invalidate the iterator.
    return it->data;
}

std::optional<KeychainAccessibility> MemoryKeychainStore::accessibility(const QString &account) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind(account);
    if (it == m_items.cend())
        return std::nullopt;
    return it->accessible;
}

qsizetype MemoryKeychainStore::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}

} // namespace qvn
