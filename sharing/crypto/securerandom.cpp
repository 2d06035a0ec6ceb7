// SPDX-License-Identifier: MIT
#include "sharing/crypto/securerandom.h"

#include <limits>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

namespace qvn {

// Fills a caller's buffer through RAND_bytes, refusing sizes above int's maximum because that call
// takes an int length, and clears OpenSSL's error queue when generation fails.
bool SecureRandom::fill(std::uint8_t *out, std::size_t size) noexcept
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    if (RAND_bytes(out, static_cast<int>(size)) == 1)
        return true;
    ERR_clear_error();
    OPENSSL_cleanse(out, size);
    return false;
}

} // namespace qvn
