// SPDX-License-Identifier: MIT
#include "sharing/crypto/aead.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace qvn {

namespace {

// Seals and opens byte strings with AES-256-GCM or ChaCha20-Poly1305 through OpenSSL, laid out as
// ciphertext followed by tag. seal and open take the same path: check sizes, have begin load
// cipher, key, nonce and associated data, transform the body, then finish with the tag. The caller
// provides the output buffer, which needs the plaintext size plus kTagSize for seal and the sealed
// size minus kTagSize for open. Each call uses its own context, and a failure is reported as false
// without a reason.
struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// AES-GCM nonces longer than this are refused: no writer makes them, and the bound keeps a
// hostile blob from handing OpenSSL an arbitrarily large IV.
constexpr std::size_t kMaxGcmNonce = 64;
// OpenSSL takes lengths as int, so a larger size would not survive the casts below. Taking off the
// tag keeps plaintext plus tag within int too: with a 32-bit int and a 16-byte tag the limit is
// 2147483631.
constexpr std::size_t kMaxInput = static_cast<std::size_t>(std::numeric_limits<int>::max()) - Aead::kTagSize;

const EVP_CIPHER *cipherOf(Aead::Algorithm algorithm)
{
    return algorithm == Aead::Algorithm::chacha20Poly1305 ? EVP_chacha20_poly1305() : EVP_aes_256_gcm();
}

// Used by open alone; seal insists on exactly kNonceSize for both algorithms. For AES-GCM the
// upper bound is inclusive: 64 bytes pass, 65 do not.
bool nonceAccepted(Aead::Algorithm algorithm, std::size_t size)
{
    if (algorithm == Aead::Algorithm::chacha20Poly1305)
        return size == Aead::kNonceSize;
    return size >= Aead::kNonceSize && size <= kMaxGcmNonce;
}

const unsigned char *bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

// Key, nonce and associated data set up for one operation; false on any failure.
bool begin(EVP_CIPHER_CTX *ctx, Aead::Algorithm algorithm, bool encrypt, QByteArrayView key,
    QByteArrayView nonce, QByteArrayView aad)
{
    const int enc = encrypt ? 1 : 0;
    // The first call selects only the cipher. The nonce length has to be set before the nonce is
    // read, so key and nonce wait for the second call.
    if (EVP_CipherInit_ex(ctx, cipherOf(algorithm), nullptr, nullptr, nullptr, enc) != 1)
        return false;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, int(nonce.size()), nullptr) != 1)
        return false;
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce), enc) != 1)
        return false;
    int length = 0;
    // A null output pointer tells OpenSSL that the bytes are associated data, authenticated but
    // not encrypted.
    return aad.isEmpty() || EVP_CipherUpdate(ctx, nullptr, &length, bytes(aad), int(aad.size())) == 1;
}

} // namespace

bool Aead::seal(Algorithm algorithm, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad,
    QByteArrayView plaintext, std::uint8_t *out)
{
    const std::size_t plainSize = std::size_t(plaintext.size());
    if (plainSize > kMaxInput || std::size_t(aad.size()) > kMaxInput)
        return false;
    // Once ok is false the later steps are skipped, and control still reaches the cleanup at the
    // end.
    bool ok = std::size_t(key.size()) == kKeySize && std::size_t(nonce.size()) == kNonceSize;
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    ok = ok && ctx && begin(ctx.get(), algorithm, true, key, nonce, aad);
    int length = 0;
    if (ok && plainSize > 0)
        ok = EVP_CipherUpdate(ctx.get(), out, &length, bytes(plaintext), int(plainSize)) == 1
            && std::size_t(length) == plainSize;
    // Both ciphers work as streams, so Final has no bytes left to write and the length must be 0.
    // The tag can be fetched only after it.
    ok = ok && EVP_CipherFinal_ex(ctx.get(), out + plainSize, &length) == 1 && length == 0;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, int(kTagSize), out + plainSize) == 1;
    if (!ok) {
        ERR_clear_error();
        OPENSSL_cleanse(out, plainSize + kTagSize);
    }
    return ok;
}

bool Aead::open(Algorithm algorithm, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad,
    QByteArrayView sealed, std::uint8_t *out)
{
    // Without this check the unsigned subtraction below would wrap to a huge size.
    if (std::size_t(sealed.size()) < kTagSize)
        return false;
    const std::size_t plainSize = std::size_t(sealed.size()) - kTagSize;
    if (plainSize > kMaxInput || std::size_t(aad.size()) > kMaxInput) {
        OPENSSL_cleanse(out, plainSize);
        return false;
    }
    bool ok = std::size_t(key.size()) == kKeySize && nonceAccepted(algorithm, std::size_t(nonce.size()));
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    ok = ok && ctx && begin(ctx.get(), algorithm, false, key, nonce, aad);
    int length = 0;
    if (ok && plainSize > 0)
        ok = EVP_CipherUpdate(ctx.get(), out, &length, bytes(sealed), int(plainSize)) == 1
            && std::size_t(length) == plainSize;
    // The tag is copied because OpenSSL's control call takes a non-const pointer.
    unsigned char tag[kTagSize];
    std::copy_n(bytes(sealed) + plainSize, kTagSize, tag);
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, int(kTagSize), tag) == 1;
    // Final compares the tags (CRYPTO_memcmp inside OpenSSL); only then is the plaintext released.
    ok = ok && EVP_CipherFinal_ex(ctx.get(), out + plainSize, &length) == 1 && length == 0;
    if (!ok) {
        ERR_clear_error();
        // Decryption has already written to the buffer before the tag is compared, so
        // unauthenticated plaintext is wiped here.
        OPENSSL_cleanse(out, plainSize);
    }
    return ok;
}

} // namespace qvn
