// SPDX-License-Identifier: MIT
#pragma once

#include "platform/keychain/keychainresult.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <memory>
#include <optional>

namespace qvn {

/// When a stored secret may be read. The phone's keychain enforces it; the desktop's Secret
/// Service has no such classes, so there it is kept as the caller's intent only.
enum class KeychainAccessibility {
    AfterFirstUnlockThisDeviceOnly, ///< the session token, portal cookies and device keys
    AfterFirstUnlock, ///< the account key
};

/// A store of secrets as generic-password items: one item per account name (for example
/// "qvn.auth.token"), all under one service name (the app's bundle identifier).
/// Implementations are safe to call from any thread; calls block the calling thread until the
/// store answers. Secrets never go to logs, settings or plain files.
///
/// Every call tells a store that answered from one that failed (KeychainError): a missing item
/// is an answer, a locked or unreachable store is not. Key material must only ever be created
/// over an item that the store said is missing.
class KeychainStore
{
public:
    virtual ~KeychainStore() = default;

    /// The item's bytes, or nothing when the store says the account has no item; an error when
    /// the store failed, and then nothing is known about the item.
    [[nodiscard]] virtual KeychainResult<std::optional<QByteArray>> read(const QString &account) = 0;
    /// Stores the bytes as the account's item, replacing an earlier item in one step. On an
    /// error the earlier item, if any, is still there as it was.
    [[nodiscard]] virtual KeychainResult<void> write(
        const QByteArray &data, const QString &account, KeychainAccessibility accessible)
        = 0;
    /// Deletes the account's item; deleting a missing item is no error.
    [[nodiscard]] virtual KeychainResult<void> remove(const QString &account) = 0;
};

/// Installs the process-wide store used by the functions below (the program's entry installs
/// the Secret Service one). Until then a private in-memory store is used, so tests and tools
/// never touch the user's keyring by accident.
void setKeychainStore(std::shared_ptr<KeychainStore> store);
[[nodiscard]] std::shared_ptr<KeychainStore> keychainStore();

/// KeychainStore::read on the installed store.
[[nodiscard]] KeychainResult<std::optional<QByteArray>> keychainRead(const QString &account);
/// KeychainStore::write on the installed store.
[[nodiscard]] KeychainResult<void> keychainWrite(
    const QByteArray &data, const QString &account, KeychainAccessibility accessible);
/// Stores a text's UTF-8 bytes, accessible after first unlock on this device only.
[[nodiscard]] KeychainResult<void> keychainWriteString(const QString &text, const QString &account);
/// KeychainStore::remove on the installed store.
[[nodiscard]] KeychainResult<void> keychainDelete(const QString &account);

/// Suffix of the account under which an item that its owner could not decode is kept.
inline constexpr QLatin1StringView kUnreadableSuffix { ".unreadable" };

/// Keeps `bytes`, an item of `account` that its owner could not decode, under
/// `account` + kUnreadableSuffix (replacing an earlier one there), so that a new item written
/// over the account loses nothing. Logs the account and the byte count, never the bytes.
/// The caller writes its new item only when this succeeded.
[[nodiscard]] KeychainResult<void> keepUnreadableAside(
    KeychainStore &store, const QString &account, const QByteArray &bytes, KeychainAccessibility accessible);

} // namespace qvn
