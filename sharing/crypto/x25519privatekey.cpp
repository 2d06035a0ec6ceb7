// SPDX-License-Identifier: MIT
#include "sharing/crypto/x25519privatekey.h"

#include "sharing/crypto/opensslhandles.h"
#include "sharing/crypto/securerandom.h"

#include <memory>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace qvn {

// Creates X25519 keys and computes shared secrets with them through OpenSSL. Random bytes from
// generate take the same path through fromRaw as stored ones, so the raw bytes, public key and
// OpenSSL object of a finished key belong together. agree then reuses that object and needs only
// the peer's public bytes.
CryptoResult<X25519PrivateKey> X25519PrivateKey::generate()
{
    SecretArray<kSize> raw;
    if (!SecureRandom::fill(raw.data(), raw.size()))
        return CryptoError::randomFailed;
    auto key = fromRaw(raw.view());
    if (!key)
        return CryptoError::badKey;
    return std::move(*key);
}

std::optional<X25519PrivateKey> X25519PrivateKey::fromRaw(QByteArrayView raw)
{
    auto bytes = SecretArray<kSize>::fromBytes(raw);
    if (!bytes)
        return std::nullopt;
    X25519PrivateKey key;
    // Making the key object derives the public key: the one scalar multiplication of a new key.
    key.m_pkey.reset(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes->data(), kSize), EVP_PKEY_free);
    // Goes in as the buffer's capacity and comes back as the number of bytes written, which is why
    // it is compared afterwards.
    std::size_t length = key.m_public.bytes.size();
    if (!key.m_pkey || EVP_PKEY_get_raw_public_key(key.m_pkey.get(), key.m_public.bytes.data(), &length) != 1
        || length != X25519PublicKey::kSize) {
        ERR_clear_error();
        return std::nullopt;
    }
    key.m_raw = *bytes;
    return key;
}

std::optional<X25519PrivateKey::SharedSecret> X25519PrivateKey::agree(const X25519PublicKey &peer) const
{
    // The peer's key object is built for each call and freed by its handle on every return.
    PkeyPtr other(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.bytes.data(), peer.bytes.size()));
    if (!m_pkey || !other) {
        ERR_clear_error();
        return std::nullopt;
    }
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(m_pkey.get(), nullptr));
    SharedSecret secret;
    std::size_t length = secret.size();
    // The chain stops at the first failing step; the order is fixed, since OpenSSL needs the
    // context initialised before it accepts a peer, and the peer before it derives.
    const bool derived = ctx && EVP_PKEY_derive_init(ctx.get()) == 1
        && EVP_PKEY_derive_set_peer(ctx.get(), other.get()) == 1
        && EVP_PKEY_derive(ctx.get(), secret.data(), &length) == 1 && length == secret.size();
    static constexpr std::uint8_t kZero[kSize] = {};
    // An all-zero result would not depend on this private key, so anyone could predict it. The
    // comparison takes constant time because the buffer may hold a real secret.
    if (!derived || CRYPTO_memcmp(secret.data(), kZero, kSize) == 0) {
        ERR_clear_error();
        return std::nullopt; // the wiped buffer leaves nothing behind
    }
    return secret;
}

} // namespace qvn
