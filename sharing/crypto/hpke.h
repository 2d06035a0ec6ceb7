// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/secretarray.h"
#include "sharing/crypto/x25519privatekey.h"
#include "sharing/crypto/x25519publickey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qvn {

/// HPKE (RFC 9180) in base mode with one fixed suite: DHKEM(X25519, HKDF-SHA256),
/// HKDF-SHA256 and ChaCha20-Poly1305. Single-shot: every context protects exactly one message,
/// with sequence number 0, so the nonce is the base nonce itself. There is no PSK, no sender
/// authentication and no secret export. The steps are public so that they can be checked
/// against the RFC's test vectors. Pure functions, any thread; every failure is CryptoError::hpke.
class Hpke
{
public:
    static constexpr std::uint16_t kKemId = 0x0020; // DHKEM(X25519, HKDF-SHA256)
    static constexpr std::uint16_t kKdfId = 0x0001; // HKDF-SHA256
    static constexpr std::uint16_t kAeadId = 0x0003; // ChaCha20-Poly1305
    static constexpr std::size_t kEncSize = 32; // Nenc
    static constexpr std::size_t kSecretSize = 32; // Nsecret
    static constexpr std::size_t kKeySize = 32; // Nk
    static constexpr std::size_t kNonceSize = 12; // Nn
    static constexpr std::size_t kTagSize = 16; // Nt

    using SharedSecret = SecretArray<kSecretSize>;

    /// The AEAD key and base nonce of one base-mode context.
    struct Context
    {
        SecretArray<kKeySize> key;
        SecretArray<kNonceSize> baseNonce;
    };

    /// What Encap produces: the encapsulated key (the ephemeral public key) and the secret.
    struct Encapsulation
    {
        X25519PublicKey enc;
        SharedSecret sharedSecret;
    };

    /// A sealed message: the encapsulated key and the ciphertext with its tag appended.
    struct Sealed
    {
        X25519PublicKey enc;
        QByteArray ciphertext;
    };

    /// DeriveKeyPair(ikm) of DHKEM(X25519) (RFC 9180 section 7.1.3).
    [[nodiscard]] static std::optional<X25519PrivateKey> deriveKeyPair(QByteArrayView ikm);

    /// Encap(pkR) with the given ephemeral key (section 4.1); random callers use seal().
    [[nodiscard]] static std::optional<Encapsulation> encap(
        const X25519PublicKey &recipient, const X25519PrivateKey &ephemeral);

    /// Decap(enc, skR) (section 4.1).
    [[nodiscard]] static std::optional<SharedSecret> decap(
        const X25519PublicKey &enc, const X25519PrivateKey &recipient);

    /// KeySchedule in base mode (section 5.1): default PSK and PSK id, the given info.
    [[nodiscard]] static std::optional<Context> keySchedule(
        const SharedSecret &sharedSecret, QByteArrayView info);

    /// SetupBaseS + Seal with a fresh random ephemeral key.
    [[nodiscard]] static CryptoResult<Sealed> seal(
        const X25519PublicKey &recipient, QByteArrayView info, QByteArrayView aad, QByteArrayView plaintext);

    /// SetupBaseS + Seal with the given ephemeral key (for known-answer tests).
    [[nodiscard]] static CryptoResult<Sealed> sealWithEphemeral(const X25519PublicKey &recipient,
        const X25519PrivateKey &ephemeral, QByteArrayView info, QByteArrayView aad, QByteArrayView plaintext);

    /// SetupBaseR + Open. Fails on a wrong key, other info or aad, changed bytes, or a
    /// ciphertext shorter than the tag; no plaintext is returned then.
    [[nodiscard]] static CryptoResult<QByteArray> open(const X25519PublicKey &enc,
        const X25519PrivateKey &recipient, QByteArrayView info, QByteArrayView aad,
        QByteArrayView ciphertext);
};

} // namespace qvn
