// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qvn {

/// An X25519 public key in its RFC 7748 form: 32 raw bytes. Public values, freely copied.
struct X25519PublicKey
{
    static constexpr std::size_t kSize = 32;

    std::array<std::uint8_t, kSize> bytes {};

    /// The key made of exactly `raw`; none unless `raw` is 32 bytes long. Every 32-byte string
    /// is accepted here (X25519 takes any u-coordinate); low-order points are refused later,
    /// when a key agreement yields the all-zero secret.
    [[nodiscard]] static std::optional<X25519PublicKey> fromRaw(QByteArrayView raw)
    {
        if (raw.size() != qsizetype(kSize))
            return std::nullopt;
        X25519PublicKey key;
        for (std::size_t i = 0; i < kSize; ++i)
            key.bytes[i] = static_cast<std::uint8_t>(raw[qsizetype(i)]);
        return key;
    }

    [[nodiscard]] QByteArrayView view() const noexcept
    {
        return QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(kSize));
    }

    friend bool operator==(const X25519PublicKey &, const X25519PublicKey &) = default;
};

} // namespace qvn
