// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <openssl/crypto.h>
#include <optional>

namespace qvn {

/// A fixed-size buffer for secret bytes (keys, nonces derived from keys, shared secrets).
/// The bytes are wiped with OPENSSL_cleanse when the buffer is destroyed or overwritten, and
/// equality is decided in constant time. Copies are independent buffers that wipe themselves;
/// a moved-from buffer keeps its bytes until it is destroyed. Not thread-safe: one owner at a time.
template <std::size_t N> class SecretArray
{
public:
    static constexpr std::size_t kSize = N;

    SecretArray() noexcept { m_bytes.fill(0); }
    SecretArray(const SecretArray &) = default;
    SecretArray &operator=(const SecretArray &other) noexcept
    {
        if (this != &other)
            m_bytes = other.m_bytes;
        return *this;
    }
    ~SecretArray() { wipe(); }

    /// The buffer holding exactly `bytes`; none when `bytes` is not N bytes long.
    [[nodiscard]] static std::optional<SecretArray> fromBytes(QByteArrayView bytes)
    {
        if (static_cast<std::size_t>(bytes.size()) != N)
            return std::nullopt;
        SecretArray out;
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char *>(out.m_bytes.data()));
        return out;
    }

    [[nodiscard]] static constexpr std::size_t size() noexcept { return N; }
    [[nodiscard]] std::uint8_t *data() noexcept { return m_bytes.data(); }
    [[nodiscard]] const std::uint8_t *data() const noexcept { return m_bytes.data(); }
    /// A view of the secret bytes; valid while this buffer lives and is not changed.
    [[nodiscard]] QByteArrayView view() const noexcept
    {
        return QByteArrayView(reinterpret_cast<const char *>(m_bytes.data()), qsizetype(N));
    }
    void wipe() noexcept { OPENSSL_cleanse(m_bytes.data(), N); }

    friend bool operator==(const SecretArray &a, const SecretArray &b) noexcept
    {
        return CRYPTO_memcmp(a.m_bytes.data(), b.m_bytes.data(), N) == 0;
    }

private:
    std::array<std::uint8_t, N> m_bytes;
};

} // namespace qvn
