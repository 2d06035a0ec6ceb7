// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/secretarray.h"

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace qvn {

/// HKDF with HMAC-SHA256 (RFC 5869), split into its two steps as HPKE uses them. Inputs are
/// given as lists of parts that are hashed one after the other, so that callers never build a
/// concatenation of secret bytes in an unwiped buffer. Pure functions, any thread.
class Hkdf
{
public:
    static constexpr std::size_t kHashSize = 32;
    static constexpr std::size_t kMaxOutput = 255 * kHashSize;
    using Prk = SecretArray<kHashSize>;
    using Parts = std::initializer_list<QByteArrayView>;

    /// HKDF-Extract(salt, ikm). An empty salt stands for 32 zero bytes, as RFC 5869 says.
    /// None only when OpenSSL fails.
    [[nodiscard]] static std::optional<Prk> extract(QByteArrayView salt, Parts ikm);

    /// HKDF-Expand(prk, info, length) into `out` (length bytes, at most kMaxOutput). On failure
    /// `out` is zeroed and false is returned.
    [[nodiscard]] static bool expand(const Prk &prk, Parts info, std::uint8_t *out, std::size_t length);

    /// HKDF-Expand with a compile-time length, into a wiped buffer.
    template <std::size_t L>
    [[nodiscard]] static std::optional<SecretArray<L>> expand(const Prk &prk, Parts info)
    {
        static_assert(L > 0 && L <= kMaxOutput);
        SecretArray<L> out;
        if (!expand(prk, info, out.data(), L))
            return std::nullopt;
        return out;
    }
};

} // namespace qvn
