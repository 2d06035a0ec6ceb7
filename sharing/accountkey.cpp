// SPDX-License-Identifier: MIT
#include "sharing/accountkey.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/keywrap.h"
#include "sharing/cryptofailure.h"
#include "sharing/logging.h"

#include <openssl/crypto.h>

namespace qvn {

QString AccountKey::keychainAccount(const QString &userId)
{
    return QString(kKeychainPrefix) + userId;
}

KeyBlob AccountKey::fromDTO(const KeyBlobDTO &blob)
{
    return KeyBlob { blob.v, blob.alg, blob.nonceB64, blob.ctB64 };
}

KeyBlobDTO AccountKey::toDTO(const KeyBlob &blob)
{
    return KeyBlobDTO { blob.v, blob.alg, blob.nonceB64, blob.ctB64 };
}

CryptoResult<X25519PrivateKey> AccountKey::unwrap(
    const KeyBlobDTO &blob, const KeyDerivation::SymmetricKey &encKey, const QString &userId)
{
    return KeyWrap::unwrap(fromDTO(blob), encKey, userId);
}

CryptoResult<X25519PrivateKey> AccountKey::unwrapMatching(
    const AccountKeyDTO &record, const KeyDerivation::SymmetricKey &encKey, const QString &userId)
{
    auto key = unwrap(record.keyBlob, encKey, userId);
    if (!key)
        return key;
    const auto published = Base64::decode(record.pubkeyB64);
    const QByteArrayView own = key.value().publicKey().view();
    if (!published || published->size() != own.size()
        || CRYPTO_memcmp(published->constData(), own.data(), std::size_t(own.size())) != 0)
        return CryptoError::badKey;
    return key;
}

void AccountKey::storeInKeychain(KeychainStore &store, const QString &userId, const X25519PrivateKey &key)
{
    QByteArray bytes = key.raw().view().toByteArray();
    store.write(bytes, keychainAccount(userId), kAccessibility);
    OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
}

std::optional<X25519PrivateKey> AccountKey::loadFromKeychain(const QString &userId, KeychainStore &store)
{
    auto bytes = store.read(keychainAccount(userId));
    if (!bytes)
        return std::nullopt;
    auto key = X25519PrivateKey::fromRaw(*bytes);
    OPENSSL_cleanse(bytes->data(), std::size_t(bytes->size()));
    return key;
}

std::optional<X25519PrivateKey> AccountKey::loadFromKeychain(const QString &userId)
{
    return loadFromKeychain(userId, *keychainStore());
}

QCoro::Task<X25519PrivateKey> AccountKey::bootstrap(APIClient &api, QString userId,
    KeyDerivation::SymmetricKey encKey, bool replace, std::shared_ptr<KeychainStore> store)
{
    const std::optional<AccountKeyDTO> existing = co_await api.accountKey();
    if (existing) {
        auto key = unwrapMatching(*existing, encKey, userId);
        if (key) {
            storeInKeychain(*store, userId, key.value());
            co_return std::move(key).value();
        }
        if (!replace) {
            qCInfo(lcSharing) << "the server's account key does not open with this key";
            throw BootstrapError(BootstrapError::Kind::wrongPassphrase);
        }
        qCInfo(lcSharing) << "replacing the server's account key, which does not open with this key";
    }

    auto created = X25519PrivateKey::generate();
    if (!created)
        throw CryptoFailure(created.error());
    const auto blob = KeyWrap::wrap(created.value(), encKey, userId);
    if (!blob)
        throw CryptoFailure(blob.error());
    AccountKeyBody body { Base64::encode(created.value().publicKey().view()), toDTO(blob.value()),
        existing.has_value() };

    // A coroutine cannot suspend inside a handler, so the 409 is noted here and handled below.
    std::optional<QVNAPIError> conflict;
    try {
        co_await api.putAccountKey(body);
    } catch (const QVNAPIError &error) {
        if (!error.isHttp(409))
            throw;
        conflict = error;
    }
    if (!conflict) {
        storeInKeychain(*store, userId, created.value());
        qCInfo(lcSharing) << "uploaded a new account key";
        co_return std::move(created).value();
    }

    // Another device stored a key first: adopt it.
    const std::optional<AccountKeyDTO> winner = co_await api.accountKey();
    if (!winner)
        throw QVNAPIError::http(409, conflict->body());
    auto adopted = unwrapMatching(*winner, encKey, userId);
    if (!adopted)
        throw CryptoFailure(adopted.error());
    storeInKeychain(*store, userId, adopted.value());
    qCInfo(lcSharing) << "adopted the account key another device uploaded first";
    co_return std::move(adopted).value();
}

} // namespace qvn
