// SPDX-License-Identifier: MIT
#include "platform/keychain/keychainstore.h"

#include "platform/keychain/logging.h"
#include "platform/keychain/memorykeychainstore.h"

#include <QMutex>

namespace qvn {

namespace {

// Keeps one process-wide store in a slot guarded by a mutex and passes the free functions on to
// it. Each of them fetches the store through keychainStore(), which holds the lock just long
// enough to copy the pointer. The slow store call then runs outside the lock.
QMutex &storeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<KeychainStore> &storeSlot()
{
    // Made on first use, so the slot is filled before anyone can read it, whatever the order of
    // static initialization.
    static std::shared_ptr<KeychainStore> store = std::make_shared<MemoryKeychainStore>();
    return store;
}

} // namespace

void setKeychainStore(std::shared_ptr<KeychainStore> store)
{
    QMutexLocker lock(&storeMutex());
    // A null store puts a new, empty in-memory one in place, so the slot never holds null and
    // callers needn't check.
    storeSlot() = store ? std::move(store) : std::make_shared<MemoryKeychainStore>();
}

std::shared_ptr<KeychainStore> keychainStore()
{
    QMutexLocker lock(&storeMutex());
    // The copy shares ownership: a call in progress keeps its store alive even if another is
    // installed meanwhile.
    return storeSlot();
}

KeychainResult<std::optional<QByteArray>> keychainRead(const QString &account)
{
    return keychainStore()->read(account);
}

KeychainResult<void> keychainWrite(
    const QByteArray &data, const QString &account, KeychainAccessibility accessible)
{
    return keychainStore()->write(data, account, accessible);
}

KeychainResult<void> keychainWriteString(const QString &text, const QString &account)
{
    return keychainWrite(text.toUtf8(), account, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
}

KeychainResult<void> keychainDelete(const QString &account)
{
    return keychainStore()->remove(account);
}

KeychainResult<void> keepUnreadableAside(
    KeychainStore &store, const QString &account, const QByteArray &bytes, KeychainAccessibility accessible)
{
    // For example, "qvn.auth.token" becomes "qvn.auth.token.unreadable".
    const QString aside = account + kUnreadableSuffix;
    // Goes to the store passed in, which need not be the installed one.
    auto written = store.write(bytes, aside, accessible);
    if (!written) {
        qCWarning(lcKeychain) << "could not keep the unreadable item" << account
                              << "aside:" << written.error();
        return KeychainError { QStringLiteral("the unreadable keychain item %1 could not be kept aside: %2")
                                   .arg(account, written.error()) };
    }
    qCWarning(lcKeychain) << "kept the unreadable item" << account << "of" << bytes.size() << "bytes aside as"
                          << aside;
    return {};
}

} // namespace qvn
