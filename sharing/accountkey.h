// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "core/types/sharingrecords.h"
#include "platform/keychain/keychainstore.h"
#include "sharing/bootstraperror.h"
#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/keyblob.h"
#include "sharing/crypto/keyderivation.h"
#include "sharing/crypto/x25519privatekey.h"

#include <QCoroTask>
#include <QLatin1StringView>
#include <QString>
#include <memory>
#include <optional>

namespace qvn {

/// The account key: one X25519 key pair shared by all of a user's devices. The server keeps
/// the public key and the private key wrapped with AES-256-GCM under the key derived from the
/// user's password or passphrase (KeyDerivation); each device keeps an unwrapped copy in the
/// keychain item "qvn.vismo.account." + user id. No state in memory: every call fetches,
/// unwraps and stores afresh.
class AccountKey
{
public:
    using BootstrapError = qvn::BootstrapError;

    static constexpr QLatin1StringView kKeychainPrefix { "qvn.vismo.account." };
    /// The unwrapped key opens every message sealed to the account, so it stays on this device:
    /// it is not allowed to leave with a backup.
    static constexpr KeychainAccessibility kAccessibility
        = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;

    /// "qvn.vismo.account." + the user id.
    [[nodiscard]] static QString keychainAccount(const QString &userId);

    [[nodiscard]] static KeyBlob fromDTO(const KeyBlobDTO &blob);
    [[nodiscard]] static KeyBlobDTO toDTO(const KeyBlob &blob);

    /// The private key inside a blob (see KeyWrap::unwrap for the failure cases).
    [[nodiscard]] static CryptoResult<X25519PrivateKey> unwrap(
        const KeyBlobDTO &blob, const KeyDerivation::SymmetricKey &encKey, const QString &userId);

    /// unwrap, and the unwrapped key's public key must equal the record's `pubkeyB64`: a key
    /// that does not match would open nothing sealed to the published key, so it is refused
    /// (badKey) exactly like a blob that does not open.
    [[nodiscard]] static CryptoResult<X25519PrivateKey> unwrapMatching(
        const AccountKeyDTO &record, const KeyDerivation::SymmetricKey &encKey, const QString &userId);

    /// Fetches the server's account key and unwraps it; when there is none, or it does not open
    /// and `replace` is set, uploads one (PUT with "replace" telling whether one existed): the
    /// keychain's copy when it holds a key, since what was sealed to that key stays readable
    /// only with it, and a new key only when the item is missing or does not decode. An upload
    /// answered 409 means another device stored a key first: that key is fetched and adopted.
    /// Every success writes the private key to the keychain item (an item there that does not
    /// decode is first kept aside under its account + ".unreadable"); a failure writes nothing
    /// to it. Runs in the caller's coroutine on the caller's thread (the client's thread),
    /// suspending only for its requests.
    ///
    /// Throws BootstrapError (the server's blob does not open and `replace` is false), the
    /// client's failures (QVNAPIError, TransportError, PortalLoginRequired; a 409 whose second
    /// fetch finds no key is QVNAPIError http 409 with the first answer's body), CryptoFailure
    /// (the key adopted after a 409 does not open, or a primitive failed), and KeychainFailure
    /// (the keychain could not be read, so nothing was uploaded, or the key could not be
    /// written to it; an uploaded key stays on the server and is fetched on the next run).
    [[nodiscard]] static QCoro::Task<X25519PrivateKey> bootstrap(APIClient &api, QString userId,
        KeyDerivation::SymmetricKey encKey, bool replace,
        std::shared_ptr<KeychainStore> store = keychainStore());

    /// The keychain copy for this user; nothing when the item is missing or does not hold a
    /// 32-byte key (the item is then left alone); an error when the keychain fails.
    [[nodiscard]] static KeychainResult<std::optional<X25519PrivateKey>> loadFromKeychain(
        const QString &userId, KeychainStore &store);
    [[nodiscard]] static KeychainResult<std::optional<X25519PrivateKey>> loadFromKeychain(
        const QString &userId);

private:
    static void storeInKeychain(KeychainStore &store, const QString &userId, const X25519PrivateKey &key);
};

} // namespace qvn
