// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace qvn {

/// The SplitMix64 generator (Steele, Lea, Flood 2014): a 64-bit counter stepped by the golden
/// gamma and mixed. Tiny, fast and fully determined by its seed, which is what the parchment
/// grain needs: the same size always gives the same grain.
class SplitMix64
{
public:
    explicit constexpr SplitMix64(std::uint64_t seed)
        : m_state(seed)
    {
    }

    constexpr std::uint64_t next()
    {
        m_state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// Uniform in [0, 1): the top 53 bits of the next output times 2^-53.
    constexpr double uniform() { return double(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t m_state;
};

} // namespace qvn
