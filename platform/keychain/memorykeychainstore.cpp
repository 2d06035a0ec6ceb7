// SPDX-License-Identifier: MIT
#include "platform/keychain/memorykeychainstore.h"

namespace qvn {

std::optional<QByteArray> MemoryKeychainStore::read(const QString &account)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind(account);
    if (it == m_items.cend())
        return std::nullopt;
    return it->data;
}

void MemoryKeychainStore::write(
    const QByteArray &data, const QString &account, KeychainAccessibility accessible)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(account, Item { data, accessible });
}

void MemoryKeychainStore::remove(const QString &account)
{
    QMutexLocker lock(&m_mutex);
    m_items.remove(account);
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
