// SPDX-License-Identifier: MIT
// Signing through OpenSSL's one-shot EVP_DigestSign (pure Ed25519, RFC 8032).
#include "sharing/crypto/ed25519privatekey.h"

#include "sharing/crypto/opensslhandles.h"
#include "sharing/crypto/securerandom.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace qvn {

// Creates Ed25519 keys and signs with them. generate() draws a random seed and passes it to
// fromSeed(), the one place where a key is assembled: seed, public key and OpenSSL key object are
// set together or no key is returned. sign() then reuses the stored key object instead of deriving
// it from the seed again.
CryptoResult<Ed25519PrivateKey> Ed25519PrivateKey::generate()
{
    SecretArray<kSeedSize> seed;
    if (!SecureRandom::fill(seed.data(), seed.size()))
        return CryptoError::randomFailed;
    auto key = fromSeed(seed.view());
    if (!key)
        return CryptoError::badKey;
    return std::move(*key);
}

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::fromSeed(QByteArrayView seed)
{
    auto bytes = SecretArray<kSeedSize>::fromBytes(seed);
    if (!bytes)
        return std::nullopt;
    Ed25519PrivateKey out;
    out.m_pkey.reset(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes->data(), bytes->size()), EVP_PKEY_free);
    // Goes in as the buffer's capacity and comes back as the bytes written, hence the comparison
    // after the call.
    std::size_t length = out.m_public.bytes.size();
    if (!out.m_pkey || EVP_PKEY_get_raw_public_key(out.m_pkey.get(), out.m_public.bytes.data(), &length) != 1
        || length != Ed25519PublicKey::kSize) {
        ERR_clear_error();
        return std::nullopt;
    }
    out.m_seed = *bytes;
    return out;
}

QByteArray Ed25519PrivateKey::sign(QByteArrayView message) const
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    QByteArray signature(qsizetype(Ed25519PublicKey::kSignatureSize), '\0');
    std::size_t length = std::size_t(signature.size());
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL rejects a
    // separate one. The && chain keeps null handles from reaching OpenSSL.
    const bool signedOk = m_pkey && ctx
        && EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_pkey.get()) == 1
        && EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
               reinterpret_cast<const unsigned char *>(message.data()), std::size_t(message.size()))
            == 1
        && length == Ed25519PublicKey::kSignatureSize;
    if (!signedOk) {
        ERR_clear_error();
        return {};
    }
    return signature;
}

} // namespace qvn
