// SPDX-License-Identifier: MIT
#pragma once

#include "platform/keychain/keychainstore.h"

namespace qvn {

/// The desktop keychain: items in the Secret Service (gnome-keyring, KWallet) through
/// QtKeychain, under one service name; no insecure plain-file fallback is ever used. Items are
/// stored as QtKeychain's binary items. The accessibility is accepted and not enforced (the
/// Secret Service unlocks a whole collection with the user's session).
///
/// Calls may come from any thread of a process with a QCoreApplication. Each call blocks its
/// thread until the service answers (usually a few milliseconds; while a locked collection
/// shows the desktop's unlock prompt, as long as the user takes): the job runs on the keychain
/// thread (KeychainJobThread), so no other code of the calling thread runs inside the call.
/// An item missing from the service is an answer; a locked collection, a refused prompt, no
/// Secret Service or a D-Bus error is a KeychainError naming the account and QtKeychain's text.
class SecretServiceKeychainStore : public KeychainStore
{
public:
    /// `service` is the app's bundle identifier.
    explicit SecretServiceKeychainStore(QString service);

    KeychainResult<std::optional<QByteArray>> read(const QString &account) override;
    KeychainResult<void> write(
        const QByteArray &data, const QString &account, KeychainAccessibility accessible) override;
    KeychainResult<void> remove(const QString &account) override;

private:
    QString m_service;
};

} // namespace qvn
