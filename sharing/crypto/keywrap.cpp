// SPDX-License-Identifier: MIT
#include "sharing/crypto/keywrap.h"

#include "sharing/crypto/aead.h"
#include "sharing/crypto/base64.h"
#include "sharing/crypto/securerandom.h"

#include <array>
#include <openssl/crypto.h>

namespace qvn {

// Turns the account's private key into a storable blob and back. wrap draws a random nonce and
// passes it to wrapWithNonce, which seals the 32 raw key bytes and encodes nonce and sealed bytes
// as Base64; unwrap checks the format, opens the bytes and rebuilds the key. Both directions
// compute the associated data afresh, for example "qvn-key:v1:42" for user "42". It is not stored
// in the blob, so the caller must give the identical id each time, and changing the prefix would
// leave existing blobs unopenable.
QByteArray KeyWrap::associatedData(const QString &userId)
{
    return (QString(kAssociatedDataPrefix) + userId).toUtf8();
}

CryptoResult<KeyBlob> KeyWrap::wrap(
    const X25519PrivateKey &key, const KeyDerivation::SymmetricKey &encKey, const QString &userId)
{
    std::array<std::uint8_t, kNonceSize> nonce {};
    // Stopping here keeps a failed generator from sealing under a predictable nonce.
    if (!SecureRandom::fill(nonce.data(), nonce.size()))
        return CryptoError::randomFailed;
    return wrapWithNonce(key, encKey, userId,
        QByteArrayView(reinterpret_cast<const char *>(nonce.data()), qsizetype(nonce.size())));
}

CryptoResult<KeyBlob> KeyWrap::wrapWithNonce(const X25519PrivateKey &key,
    const KeyDerivation::SymmetricKey &encKey, const QString &userId, QByteArrayView nonce)
{
    if (std::size_t(nonce.size()) != kNonceSize)
        return CryptoError::badFormat;
    std::array<std::uint8_t, kSealedSize> sealed {}; // ciphertext and tag: not secret
    if (!Aead::seal(Aead::Algorithm::aes256Gcm, encKey.view(), nonce, associatedData(userId),
            key.raw().view(), sealed.data()))
        return CryptoError::aead;
    KeyBlob blob;
    blob.v = KeyBlob::kVersion;
    blob.alg = QString(KeyBlob::kAlgorithm);
    blob.nonceB64 = Base64::encode(nonce);
    blob.ctB64 = Base64::encode(
        QByteArrayView(reinterpret_cast<const char *>(sealed.data()), qsizetype(sealed.size())));
    return blob;
}

CryptoResult<X25519PrivateKey> KeyWrap::unwrap(
    const KeyBlob &blob, const KeyDerivation::SymmetricKey &encKey, const QString &userId)
{
    // A blob without an algorithm is taken as AES-256-GCM, and its version number is not
    // consulted.
    if (blob.alg && *blob.alg != KeyBlob::kAlgorithm)
        return CryptoError::badFormat;
    const auto nonce = Base64::decode(blob.nonceB64);
    const auto sealed = Base64::decode(blob.ctB64);
    if (!nonce || !sealed)
        return CryptoError::badFormat;
    // Keeps the subtraction below from wrapping around and leaves at least one byte to open: 48
    // sealed bytes give 32, while 16 are refused.
    if (std::size_t(sealed->size()) <= kTagSize)
        return CryptoError::badFormat;

    // The opened bytes are the private key: they stay in buffers that are wiped on every path.
    const std::size_t plainSize = std::size_t(sealed->size()) - kTagSize;
    QByteArray plain(qsizetype(plainSize), '\0');
    const bool opened = Aead::open(Aead::Algorithm::aes256Gcm, encKey.view(), *nonce, associatedData(userId),
        *sealed, reinterpret_cast<std::uint8_t *>(plain.data()));
    // The key is built only from authenticated bytes, and the wipe follows before either error can
    // return.
    auto key = opened ? X25519PrivateKey::fromRaw(plain) : std::nullopt;
    OPENSSL_cleanse(plain.data(), plainSize);
    // Tested before the key, because a failed open also leaves key empty and would otherwise be
    // reported as badKey.
    if (!opened)
        return CryptoError::aead;
    if (!key)
        return CryptoError::badKey;
    return std::move(*key);
}

} // namespace qvn
