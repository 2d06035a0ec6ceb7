// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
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
/// Implementations are safe to call from any thread; calls block until the store answers.
/// Secrets never go to logs, settings or plain files.
class KeychainStore
{
public:
    virtual ~KeychainStore() = default;

    /// The item's bytes; nothing when the item is missing or the read fails.
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString &account) = 0;
    /// Deletes any item of the account, then adds one with the bytes. Failures are not reported:
    /// after a failed write the account may hold no item at all.
    virtual void write(const QByteArray &data, const QString &account, KeychainAccessibility accessible) = 0;
    /// Deletes the account's item; reports nothing.
    virtual void remove(const QString &account) = 0;
};

/// Installs the process-wide store used by the functions below (the program's entry installs
/// the Secret Service one). Until then a private in-memory store is used, so tests and tools
/// never touch the user's keyring by accident.
void setKeychainStore(std::shared_ptr<KeychainStore> store);
[[nodiscard]] std::shared_ptr<KeychainStore> keychainStore();

/// The item's bytes, or nothing when missing or unreadable.
[[nodiscard]] std::optional<QByteArray> keychainRead(const QString &account);
/// Replaces the item of the account; nothing is reported.
void keychainWrite(const QByteArray &data, const QString &account, KeychainAccessibility accessible);
/// Stores a text's UTF-8 bytes, accessible after first unlock on this device only.
void keychainWriteString(const QString &text, const QString &account);
/// Deletes the item of the account; nothing is reported.
void keychainDelete(const QString &account);

} // namespace qvn
