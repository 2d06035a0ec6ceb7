// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qvn {

/// An Ed25519 public key (RFC 8032): 32 raw bytes. Public value, any thread.
struct Ed25519PublicKey
{
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kSignatureSize = 64;

    std::array<std::uint8_t, kSize> bytes {};

    /// The key made of exactly `raw`; none unless `raw` is 32 bytes long.
    [[nodiscard]] static std::optional<Ed25519PublicKey> fromRaw(QByteArrayView raw);

    /// True exactly when `signature` is a valid Ed25519 signature of `message` under this key.
    /// A signature that is not 64 bytes long, or a key that is not a curve point, gives false.
    [[nodiscard]] bool verify(QByteArrayView message, QByteArrayView signature) const;

    [[nodiscard]] QByteArrayView view() const noexcept
    {
        return QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(kSize));
    }

    friend bool operator==(const Ed25519PublicKey &, const Ed25519PublicKey &) = default;
};

} // namespace qvn
