// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/keyblob.h"
#include "sharing/crypto/keyderivation.h"
#include "sharing/crypto/x25519privatekey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>

namespace qvn {

/// Wrapping of the account X25519 private key with AES-256-GCM under the key derived from the
/// user's password or passphrase. The associated data binds a blob to one user id, so a blob
/// opens only for the user it was made for. Stateless; any thread.
class KeyWrap
{
public:
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;
    static constexpr std::size_t kSealedSize = X25519PrivateKey::kSize + kTagSize; // 48
    static constexpr QLatin1StringView kAssociatedDataPrefix { "qvn-key:v1:" };

    /// "qvn-key:v1:" + the user id, as UTF-8.
    [[nodiscard]] static QByteArray associatedData(const QString &userId);

    /// A blob of `key` (v 1, alg "AES-256-GCM") with a fresh random 12-byte nonce.
    [[nodiscard]] static CryptoResult<KeyBlob> wrap(
        const X25519PrivateKey &key, const KeyDerivation::SymmetricKey &encKey, const QString &userId);
    /// The same with the given nonce, which must be 12 bytes (else badFormat). Reusing a nonce
    /// under one key breaks GCM: only for tests and reproducible tool output.
    [[nodiscard]] static CryptoResult<KeyBlob> wrapWithNonce(const X25519PrivateKey &key,
        const KeyDerivation::SymmetricKey &encKey, const QString &userId, QByteArrayView nonce);

    /// The private key inside `blob`: badFormat when `alg` is present and not "AES-256-GCM",
    /// a Base64 field is not strict Base64, or the decoded ciphertext has 16 bytes or fewer;
    /// aead when AES-GCM refuses (nonce shorter than 12 bytes, wrong key, other user id, changed
    /// bytes); badKey when the opened bytes are not a 32-byte X25519 private key.
    [[nodiscard]] static CryptoResult<X25519PrivateKey> unwrap(
        const KeyBlob &blob, const KeyDerivation::SymmetricKey &encKey, const QString &userId);
};

} // namespace qvn
