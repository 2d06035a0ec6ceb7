// SPDX-License-Identifier: MIT
#pragma once

#include "platform/keychain/keychainstore.h"

namespace qvn {

/// The desktop keychain: items in the Secret Service (gnome-keyring, KWallet) through
/// QtKeychain, under one service name. Each call waits for the service's answer in a local
/// event loop, so it may be used from any thread that has a QCoreApplication; no insecure
/// plain-file fallback is ever used. The accessibility is accepted and not enforced (the
/// Secret Service unlocks a whole collection with the user's session).
class SecretServiceKeychainStore : public KeychainStore
{
public:
    /// `service` is the app's bundle identifier.
    explicit SecretServiceKeychainStore(QString service);

    std::optional<QByteArray> read(const QString &account) override;
    void write(const QByteArray &data, const QString &account, KeychainAccessibility accessible) override;
    void remove(const QString &account) override;

private:
    QString m_service;
};

} // namespace qvn
