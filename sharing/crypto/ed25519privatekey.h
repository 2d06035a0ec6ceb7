// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/ed25519publickey.h"
#include "sharing/crypto/secretarray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <openssl/types.h>
#include <optional>

namespace qvn {

/// An Ed25519 private key, kept as its 32-byte RFC 8032 seed in a wiped buffer. The public key
/// and OpenSSL's key object are made once, when the key is made; copies share the (immutable)
/// key object. Value type; const members may be used from any thread.
class Ed25519PrivateKey
{
public:
    static constexpr std::size_t kSeedSize = 32;

    /// A fresh random key; fails only when the random generator or OpenSSL fails.
    [[nodiscard]] static CryptoResult<Ed25519PrivateKey> generate();
    /// The key of this 32-byte seed (every seed is valid); none for any other length.
    [[nodiscard]] static std::optional<Ed25519PrivateKey> fromSeed(QByteArrayView seed);

    [[nodiscard]] const SecretArray<kSeedSize> &seed() const noexcept { return m_seed; }
    [[nodiscard]] const Ed25519PublicKey &publicKey() const noexcept { return m_public; }

    /// The 64-byte signature of `message` (pure Ed25519, deterministic); empty only when
    /// OpenSSL fails.
    [[nodiscard]] QByteArray sign(QByteArrayView message) const;

private:
    Ed25519PrivateKey() = default;

    SecretArray<kSeedSize> m_seed;
    Ed25519PublicKey m_public;
    std::shared_ptr<EVP_PKEY> m_pkey; ///< OpenSSL wipes its private bytes when it is freed
};

} // namespace qvn
