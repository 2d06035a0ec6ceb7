// SPDX-License-Identifier: MIT
#include "platform/keychain/keychainstore.h"

#include "platform/keychain/memorykeychainstore.h"

#include <QMutex>

namespace qvn {

namespace {

QMutex &storeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<KeychainStore> &storeSlot()
{
    static std::shared_ptr<KeychainStore> store = std::make_shared<MemoryKeychainStore>();
    return store;
}

} // namespace

void setKeychainStore(std::shared_ptr<KeychainStore> store)
{
    QMutexLocker lock(&storeMutex());
    storeSlot() = store ? std::move(store) : std::make_shared<MemoryKeychainStore>();
}

std::shared_ptr<KeychainStore> keychainStore()
{
    QMutexLocker lock(&storeMutex());
    return storeSlot();
}

std::optional<QByteArray> keychainRead(const QString &account)
{
    return keychainStore()->read(account);
}

void keychainWrite(const QByteArray &data, const QString &account, KeychainAccessibility accessible)
{
    keychainStore()->write(data, account, accessible);
}

void keychainWriteString(const QString &text, const QString &account)
{
    keychainWrite(text.toUtf8(), account, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
}

void keychainDelete(const QString &account)
{
    keychainStore()->remove(account);
}

} // namespace qvn
