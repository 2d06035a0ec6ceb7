// SPDX-License-Identifier: MIT
// Fuzz target: arbitrary bytes read as the JSON of a wrapped account key, then unwrapped with a
// fixed key for a fixed user. It must never crash; a blob that is not an object with the two
// Base64 fields is refused by the reader, and unwrapping fails only with the blob's three cases.
#include "sharing/crypto/keyblob.h"
#include "sharing/crypto/keywrap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The wrapping key and user of the seed corpus: 32 bytes of 0x01, user "u-1".
    static const auto encKey = qvn::KeyDerivation::SymmetricKey::fromBytes(QByteArray(32, '\x01'));
    const auto blob
        = qvn::KeyBlob::fromJson(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!blob)
        return 0;
    const auto key = qvn::KeyWrap::unwrap(*blob, *encKey, QStringLiteral("u-1"));
    if (key) {
        // A key that opened must survive another round through the wrap.
        const auto again = qvn::KeyWrap::wrap(key.value(), *encKey, QStringLiteral("u-1"));
        if (!again || !qvn::KeyWrap::unwrap(again.value(), *encKey, QStringLiteral("u-1")))
            std::abort();
        return 0;
    }
    switch (key.error()) {
    case qvn::CryptoError::badFormat:
    case qvn::CryptoError::aead:
    case qvn::CryptoError::badKey:
        return 0;
    default:
        std::abort();
    }
}
