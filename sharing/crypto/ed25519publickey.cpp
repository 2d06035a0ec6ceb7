// SPDX-License-Identifier: MIT
// Verification through OpenSSL's one-shot EVP_DigestVerify (pure Ed25519, RFC 8032).
#include "sharing/crypto/ed25519publickey.h"

#include "sharing/crypto/opensslhandles.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace qvn {

// Builds public keys from raw bytes and checks signatures under them. fromRaw() tests only the
// length, so bytes that are no curve point show up later, as a false result from verify().
// verify() makes its own OpenSSL key and context on each call, so calls share no state.
std::optional<Ed25519PublicKey> Ed25519PublicKey::fromRaw(QByteArrayView raw)
{
    if (raw.size() != qsizetype(kSize))
        return std::nullopt;
    Ed25519PublicKey key;
    for (std::size_t i = 0; i < kSize; ++i)
        key.bytes[i] = static_cast<std::uint8_t>(raw[qsizetype(i)]);
    return key;
}

bool Ed25519PublicKey::verify(QByteArrayView message, QByteArrayView signature) const
{
    if (signature.size() != qsizetype(kSignatureSize))
        return false;
    PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes.data(), bytes.size()));
    MdCtxPtr ctx(EVP_MD_CTX_new());
    const bool valid = key && ctx
        && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
               std::size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.data()),
               std::size_t(message.size()))
            == 1;
    // Runs on success and failure alike, so that a rejected signature leaves no entries in this
    // thread's error queue for later OpenSSL callers.
    ERR_clear_error();
    return valid;
}

} // namespace qvn
