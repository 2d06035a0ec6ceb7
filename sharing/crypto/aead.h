// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

namespace qvn {

/// The two AEAD ciphers of the key formats, both with a 256-bit key and a 128-bit tag:
/// ChaCha20-Poly1305 (RFC 8439, inside HPKE) and AES-256-GCM (the account-key wrap).
/// Output buffers belong to the caller. Tags are checked by OpenSSL in constant time; a failed
/// open leaves its output zeroed, never a partial plaintext. Pure functions, any thread.
class Aead
{
public:
    enum class Algorithm { chacha20Poly1305, aes256Gcm };

    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;

    /// Encrypts `plaintext` into `out`, which must hold plaintext.size() + kTagSize bytes:
    /// the ciphertext followed by the tag. The key must be kKeySize bytes and the nonce
    /// kNonceSize bytes. On failure `out` is zeroed and false is returned.
    [[nodiscard]] static bool seal(Algorithm algorithm, QByteArrayView key, QByteArrayView nonce,
        QByteArrayView aad, QByteArrayView plaintext, std::uint8_t *out);

    /// Decrypts `sealed` (ciphertext followed by the tag) into `out`, which must hold
    /// sealed.size() - kTagSize bytes. False (and `out` zeroed) when `sealed` is shorter than the
    /// tag, the key has the wrong size, the nonce is not accepted or the tag does not match.
    /// ChaCha20-Poly1305 takes exactly kNonceSize bytes of nonce; AES-256-GCM takes kNonceSize
    /// or more (GCM hashes longer nonces), never fewer.
    [[nodiscard]] static bool open(Algorithm algorithm, QByteArrayView key, QByteArrayView nonce,
        QByteArrayView aad, QByteArrayView sealed, std::uint8_t *out);
};

} // namespace qvn
