// SPDX-License-Identifier: MIT
#include "sharing/accountkey.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/keywrap.h"
#include "sharing/cryptofailure.h"
#include "sharing/keychainfailure.h"
#include "sharing/logging.h"

#include <openssl/crypto.h>

namespace qvn {

// Brings a user's X25519 private key to the same state in the server's wrapped record and in a
// keychain item named by user id. bootstrap drives it: it fetches the record, opens it through
// unwrapMatching, and uploads the keychain's copy or a generated key when there is no record or it
// may be replaced. storeInKeychain comes last on each successful path, after the record has opened
// or the upload has been accepted, so the keychain does not get ahead of the server.
// loadFromKeychain is the read side, used by bootstrap before it considers generating a key.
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
    // A blob that does not open is returned with its own error; badKey below stands for a record
    // whose two halves disagree.
    auto key = unwrap(record.keyBlob, encKey, userId);
    if (!key)
        return key;
    const auto published = Base64::decode(record.pubkeyB64);
    // The public key is computed from the private key just unwrapped. Sizes are compared first
    // because CRYPTO_memcmp reads the given number of bytes from both buffers, so a shorter
    // published key would be read past its end.
    const QByteArrayView own = key.value().publicKey().view();
    if (!published || published->size() != own.size()
        || CRYPTO_memcmp(published->constData(), own.data(), std::size_t(own.size())) != 0)
        return CryptoError::badKey;
    return key;
}

// The item is read first: one that does not decode is kept aside rather than written over,
// and a store that cannot be read is not written to.
void AccountKey::storeInKeychain(KeychainStore &store, const QString &userId, const X25519PrivateKey &key)
{
    const QString account = keychainAccount(userId);
    auto item = store.read(account);
    if (!item)
        throw KeychainFailure(
            QStringLiteral("the account key could not be read from the keychain: %1").arg(item.error()));
    // An empty optional means there is no item yet, and the write below creates it. An item that
    // decodes is overwritten without a copy being kept.
    if (auto &bytes = item.value()) {
        const bool decodes = X25519PrivateKey::fromRaw(*bytes).has_value();
        if (!decodes) {
            auto kept = keepUnreadableAside(store, account, *bytes, kAccessibility);
            // Throwing here leaves the write unreached, so the undecodable bytes are still in the
            // item when no copy of them could be made.
            if (!kept) {
                OPENSSL_cleanse(bytes->data(), std::size_t(bytes->size()));
                throw KeychainFailure(kept.error());
            }
        }
        OPENSSL_cleanse(bytes->data(), std::size_t(bytes->size()));
    }
    QByteArray raw = key.raw().view().toByteArray();
    auto written = store.write(raw, account, kAccessibility);
    // The raw copy is wiped before the result is looked at, so the throw below does not skip it.
    OPENSSL_cleanse(raw.data(), std::size_t(raw.size()));
    if (!written)
        throw KeychainFailure(
            QStringLiteral("the account key could not be stored in the keychain: %1").arg(written.error()));
}

KeychainResult<std::optional<X25519PrivateKey>> AccountKey::loadFromKeychain(
    const QString &userId, KeychainStore &store)
{
    auto item = store.read(keychainAccount(userId));
    if (!item)
        return KeychainError {
            QStringLiteral("the account key could not be read from the keychain: %1").arg(item.error())
        };
    // A missing item and one that does not decode both end as an empty optional, and the error is
    // reserved for a failed read. bootstrap relies on this: empty lets it generate a key, an error
    // stops it.
    auto &bytes = item.value();
    if (!bytes)
        return std::optional<X25519PrivateKey>();
    auto key = X25519PrivateKey::fromRaw(*bytes);
    OPENSSL_cleanse(bytes->data(), std::size_t(bytes->size()));
    return key;
}

KeychainResult<std::optional<X25519PrivateKey>> AccountKey::loadFromKeychain(const QString &userId)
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
        // With replace unset the function ends here, before the keychain is read or anything is
        // uploaded. With it set, control falls through to the same upload path as an account
        // without a record.
        if (!replace) {
            qCInfo(lcSharing) << "the server's account key does not open with this key";
            throw BootstrapError(BootstrapError::Kind::wrongPassphrase);
        }
        qCInfo(lcSharing) << "replacing the server's account key, which does not open with this key";
    }

    // The device's own copy goes up rather than a new key: messages sealed to it stay readable.
    // A keychain that cannot be read stops here, before anything is uploaded.
    auto kept = loadFromKeychain(userId, *store);
    if (!kept)
        throw KeychainFailure(kept.error());
    const bool ownCopy = kept.value().has_value();
    // A new key is generated only when the keychain gave none, so the error checked next can come
    // only from generation.
    CryptoResult<X25519PrivateKey> created
        = ownCopy ? CryptoResult<X25519PrivateKey>(std::move(*kept.value())) : X25519PrivateKey::generate();
    if (!created)
        throw CryptoFailure(created.error());
    const auto blob = KeyWrap::wrap(created.value(), encKey, userId);
    if (!blob)
        throw CryptoFailure(blob.error());
    // The last field reports whether a record was fetched, not what the caller passed: replace set
    // to true on an account without a record still sends false.
    AccountKeyBody body { Base64::encode(created.value().publicKey().view()), toDTO(blob.value()),
        existing.has_value() };

    // A coroutine cannot suspend inside a handler, so the 409 is noted here and handled below.
    std::optional<QVNAPIError> conflict;
    try {
        co_await api.putAccountKey(body);
    } catch (const QVNAPIError &error) {
        // Any answer other than 409 leaves the function with the keychain item untouched.
        if (!error.isHttp(409))
            throw;
        conflict = error;
    }
    if (!conflict) {
        storeInKeychain(*store, userId, created.value());
        qCInfo(lcSharing) << (ownCopy ? "uploaded the account key this device holds"
                                      : "uploaded a new account key");
        co_return std::move(created).value();
    }

    // Another device stored a key first: adopt it.
    const std::optional<AccountKeyDTO> winner = co_await api.accountKey();
    // The second fetch can still find no record. The first answer's body is then reported, as this
    // fetch brought no error of its own.
    if (!winner)
        throw QVNAPIError::http(409, conflict->body());
    // The replace argument is not consulted again: a winner that does not open ends in
    // CryptoFailure, not in another upload. The key prepared above is dropped and the adopted one
    // takes its place in the keychain.
    auto adopted = unwrapMatching(*winner, encKey, userId);
    if (!adopted)
        throw CryptoFailure(adopted.error());
    storeInKeychain(*store, userId, adopted.value());
    qCInfo(lcSharing) << "adopted the account key another device uploaded first";
    co_return std::move(adopted).value();
}

} // namespace qvn
