// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/secretarray.h"
#include "sharing/crypto/x25519publickey.h"

#include <QByteArrayView>
#include <memory>
#include <openssl/types.h>
#include <optional>

namespace qvn {

/// An X25519 private key (RFC 7748): 32 raw bytes, held in a wiped buffer. The public key and
/// OpenSSL's key object are made once, when the key is made, so a key agreement costs one
/// scalar multiplication. Copies share the (immutable) OpenSSL key object. Value type; const
/// members may be used from any thread.
class X25519PrivateKey
{
public:
    static constexpr std::size_t kSize = 32;
    using SharedSecret = SecretArray<32>;

    /// A fresh random key; fails only when the random generator or OpenSSL fails.
    [[nodiscard]] static CryptoResult<X25519PrivateKey> generate();

    /// The key with these 32 raw bytes. Every 32-byte string is a valid X25519 private key
    /// (RFC 7748 clamps the scalar); anything else gives none.
    [[nodiscard]] static std::optional<X25519PrivateKey> fromRaw(QByteArrayView raw);

    [[nodiscard]] const SecretArray<kSize> &raw() const noexcept { return m_raw; }
    [[nodiscard]] const X25519PublicKey &publicKey() const noexcept { return m_public; }

    /// X25519(this, peer). Fails when OpenSSL fails or the result is all zeros, which happens
    /// exactly for peer keys of small order (RFC 7748 section 6.1, RFC 9180 section 7.1.4).
    [[nodiscard]] std::optional<SharedSecret> agree(const X25519PublicKey &peer) const;

private:
    X25519PrivateKey() = default;

    SecretArray<kSize> m_raw;
    X25519PublicKey m_public;
    std::shared_ptr<EVP_PKEY> m_pkey; ///< OpenSSL wipes its private bytes when it is freed
};

} // namespace qvn
