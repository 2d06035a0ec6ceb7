// SPDX-License-Identifier: MIT
#include "sharing/crypto/hkdf.h"

#include <algorithm>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace qvn {

namespace {

// Derives key material with HKDF over OpenSSL's HMAC-SHA256. extract() condenses the salt and
// input parts into a PRK, which expand() stretches to the wanted length, one HMAC per 32-byte
// block. Both feed a short-lived HmacSha256 and test only its final(), because a failure in any
// earlier step is remembered there. The algorithm object is shared by the whole process, while
// each computation owns its context.
struct MacDeleter
{
    void operator()(EVP_MAC *mac) const noexcept { EVP_MAC_free(mac); }
};
struct MacCtxDeleter
{
    void operator()(EVP_MAC_CTX *ctx) const noexcept { EVP_MAC_CTX_free(ctx); }
};
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, MacCtxDeleter>;

// Fetched once per process: fetching the algorithm is the costly part of a MAC set-up.
EVP_MAC *hmacAlgorithm()
{
    // Initialised once even when several threads arrive together; a null result is kept too, and
    // each HmacSha256 then reports failure.
    static const std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    return mac.get();
}

// One streaming HMAC-SHA256 computation; after the first OpenSSL failure every later step is
// skipped and final() reports false.
class HmacSha256
{
public:
    HmacSha256(const std::uint8_t *key, std::size_t keyLength)
    {
        EVP_MAC *mac = hmacAlgorithm();
        m_ctx.reset(mac ? EVP_MAC_CTX_new(mac) : nullptr);
        char digest[] = "SHA256";
        // Length 0 makes OpenSSL measure the string itself.
        const OSSL_PARAM params[] = { OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end() };
        m_ok = m_ctx && EVP_MAC_init(m_ctx.get(), key, keyLength, params) == 1;
    }
    void update(QByteArrayView part)
    {
        // An empty part adds nothing to the MAC, so the empty T(0) can be passed like any other
        // block.
        if (m_ok && !part.isEmpty())
            m_ok = EVP_MAC_update(m_ctx.get(), reinterpret_cast<const unsigned char *>(part.data()),
                       std::size_t(part.size()))
                == 1;
    }
    [[nodiscard]] bool final(std::uint8_t *out)
    {
        std::size_t length = 0;
        m_ok = m_ok && EVP_MAC_final(m_ctx.get(), out, &length, Hkdf::kHashSize) == 1
            && length == Hkdf::kHashSize;
        return m_ok;
    }

private:
    MacCtxPtr m_ctx;
    bool m_ok = false;
};

} // namespace

std::optional<Hkdf::Prk> Hkdf::extract(QByteArrayView salt, Parts ikm)
{
    // HMAC pads short keys with zeros, so this equals an empty key while giving OpenSSL a non-null
    // pointer; a null key would mean that none is supplied.
    static constexpr std::uint8_t kZeroSalt[kHashSize] = {};
    const auto *key = salt.isEmpty() ? kZeroSalt : reinterpret_cast<const std::uint8_t *>(salt.data());
    const std::size_t keyLength = salt.isEmpty() ? kHashSize : std::size_t(salt.size());
    Prk prk;
    HmacSha256 hmac(key, keyLength);
    for (const QByteArrayView part : ikm)
        hmac.update(part);
    if (!hmac.final(prk.data())) {
        ERR_clear_error();
        return std::nullopt;
    }
    return prk;
}

bool Hkdf::expand(const Prk &prk, Parts info, std::uint8_t *out, std::size_t length)
{
    // The block counter is a single byte, which limits the output to 255 blocks of 32 bytes, or
    // 8160.
    if (length > kMaxOutput) {
        OPENSSL_cleanse(out, length);
        return false;
    }
    // T(0) = empty; T(i) = HMAC(PRK, T(i-1) || info || i); OKM = first `length` bytes of T(1)…
    SecretArray<kHashSize> block;
    std::size_t written = 0;
    // At the full 8160 bytes the counter wraps to 0 after block 255, but written has then reached
    // length and the loop ends.
    for (std::uint8_t counter = 1; written < length; ++counter) {
        const char counterByte = static_cast<char>(counter);
        // Views block itself, which is safe to overwrite in final() because update() has absorbed
        // it by then.
        const QByteArrayView previous = counter == 1 ? QByteArrayView() : block.view();
        HmacSha256 hmac(prk.data(), prk.size());
        hmac.update(previous);
        for (const QByteArrayView part : info)
            hmac.update(part);
        hmac.update(QByteArrayView(&counterByte, 1));
        const bool ok = hmac.final(block.data());
        if (!ok) {
            ERR_clear_error();
            // Clears the whole output, since earlier rounds may already have written blocks to it.
            OPENSSL_cleanse(out, length);
            return false;
        }
        // The last block may be cut: a length of 42 takes 32 bytes, then 10.
        const std::size_t take = std::min(kHashSize, length - written);
        std::copy_n(block.data(), take, out + written);
        written += take;
    }
    return true;
}

} // namespace qvn
