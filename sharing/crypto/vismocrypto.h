// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/x25519privatekey.h"
#include "sharing/crypto/x25519publickey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>

namespace qvn {

/// The sealed location message. An envelope is the Base64 text (standard alphabet, padded, no
/// line breaks) of E = enc (32 bytes, the sender's ephemeral X25519 public key) || the
/// ChaCha20-Poly1305 ciphertext with its 16-byte tag, made by base-mode HPKE to one recipient
/// X25519 key with the info kInfo and empty associated data. The envelope carries no sender,
/// recipient or version. Stateless; any thread.
class VismoCrypto
{
public:
    using CryptoError = qvn::CryptoError;

    /// HPKE info of every envelope: 17 bytes of UTF-8.
    static constexpr QByteArrayView kInfo { "kxafxpdq/bbdjv/z5" };
    static constexpr std::size_t kEncSize = 32;
    static constexpr std::size_t kTagSize = 16;
    static constexpr std::size_t kOverhead = kEncSize + kTagSize;

    /// Length of the envelope text of an n-byte plaintext: 4 × ceil((n + 48) / 3).
    [[nodiscard]] static constexpr qsizetype envelopeLength(qsizetype plaintextSize) noexcept
    {
        return 4 * ((plaintextSize + qsizetype(kOverhead) + 2) / 3);
    }

    /// Seals `plaintext` to `recipient` with a fresh ephemeral key: the envelope text.
    /// Fails with CryptoError::hpke (for instance a recipient key of small order).
    [[nodiscard]] static CryptoResult<QString> seal(
        QByteArrayView plaintext, const X25519PublicKey &recipient);

    /// Opens an envelope text, taken exactly as given (nothing trimmed): badBase64 when it is
    /// not strict Base64, tooShort when it decodes to 32 bytes or fewer, hpke when the HPKE
    /// recipient refuses it (wrong key, changed bytes, ciphertext shorter than the tag).
    [[nodiscard]] static CryptoResult<QByteArray> open(QByteArrayView envelope, const X25519PrivateKey &key);
    [[nodiscard]] static CryptoResult<QByteArray> open(const QString &envelope, const X25519PrivateKey &key);
};

} // namespace qvn
