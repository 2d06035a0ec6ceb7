// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvn {

/// The system's cryptographic random generator (OpenSSL's RAND_bytes). Any thread.
class SecureRandom
{
public:
    /// Fills `size` bytes at `out`; on failure the bytes are zeroed and false is returned.
    [[nodiscard]] static bool fill(std::uint8_t *out, std::size_t size) noexcept;
};

} // namespace qvn
