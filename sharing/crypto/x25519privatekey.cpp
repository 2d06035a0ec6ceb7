// SPDX-License-Identifier: MIT
#include "sharing/crypto/x25519privatekey.h"

#include "sharing/crypto/securerandom.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace qvn {

namespace {

struct PkeyDeleter
{
    void operator()(EVP_PKEY *key) const noexcept { EVP_PKEY_free(key); }
};
struct PkeyCtxDeleter
{
    void operator()(EVP_PKEY_CTX *ctx) const noexcept { EVP_PKEY_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

} // namespace

std::optional<X25519PublicKey> X25519PrivateKey::publicKeyOf(const SecretArray<kSize> &raw)
{
    PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw.data(), kSize));
    X25519PublicKey out;
    std::size_t length = out.bytes.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), out.bytes.data(), &length) != 1
        || length != X25519PublicKey::kSize) {
        ERR_clear_error();
        return std::nullopt;
    }
    return out;
}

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
    auto publicKey = publicKeyOf(*bytes);
    if (!publicKey)
        return std::nullopt;
    X25519PrivateKey key;
    key.m_raw = *bytes;
    key.m_public = *publicKey;
    return key;
}

std::optional<X25519PrivateKey::SharedSecret> X25519PrivateKey::agree(const X25519PublicKey &peer) const
{
    PkeyPtr self(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, m_raw.data(), kSize));
    PkeyPtr other(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.bytes.data(), peer.bytes.size()));
    if (!self || !other) {
        ERR_clear_error();
        return std::nullopt;
    }
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(self.get(), nullptr));
    SharedSecret secret;
    std::size_t length = secret.size();
    const bool derived = ctx && EVP_PKEY_derive_init(ctx.get()) == 1
            && EVP_PKEY_derive_set_peer(ctx.get(), other.get()) == 1
            && EVP_PKEY_derive(ctx.get(), secret.data(), &length) == 1 && length == secret.size();
    static constexpr std::uint8_t kZero[kSize] = {};
    if (!derived || CRYPTO_memcmp(secret.data(), kZero, kSize) == 0) {
        ERR_clear_error();
        return std::nullopt; // the wiped buffer leaves nothing behind
    }
    return secret;
}

} // namespace qvn
