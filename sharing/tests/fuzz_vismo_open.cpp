// SPDX-License-Identifier: MIT
// Fuzz target: an arbitrary envelope text opened with a fixed device key. It must never crash,
// fail only with the three cases of the envelope format, and open only to a plaintext of the
// decoded length minus 48 bytes.
#include "sharing/crypto/base64.h"
#include "sharing/crypto/vismocrypto.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The recipient key of the seed corpus: 32 bytes of 0x42.
    static const auto key = qvn::X25519PrivateKey::fromRaw(QByteArray(32, '\x42'));
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto opened = qvn::VismoCrypto::open(text, *key);
    if (opened) {
        const auto decoded = qvn::Base64::decode(text);
        if (!decoded || opened.value().size() != decoded->size() - 48)
            std::abort();
        return 0;
    }
    switch (opened.error()) {
    case qvn::CryptoError::badBase64:
    case qvn::CryptoError::tooShort:
    case qvn::CryptoError::hpke:
        return 0;
    default:
        std::abort();
    }
}
