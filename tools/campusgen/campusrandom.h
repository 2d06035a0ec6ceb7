// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <cstdint>

namespace qvn::campus {

/// Deterministic random numbers for the generator: SplitMix64, with our own mapping to ranges,
/// because the standard library's distributions differ between implementations and the sample
/// campus must come out byte for byte the same everywhere.
class CampusRandom
{
public:
    explicit CampusRandom(quint64 seed)
        : m_state(seed)
    {
    }

    /// A fresh, independent stream for one part of the campus (a building, a level), so that
    /// changing one part does not reshuffle everything after it.
    [[nodiscard]] CampusRandom fork(quint64 salt) const
    {
        CampusRandom r(m_state ^ (salt * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL));
        r.next();
        return r;
    }

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    /// Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

    /// Uniform integer in [lo, hi] (inclusive).
    int intIn(int lo, int hi)
    {
        const quint64 span = quint64(qint64(hi) - qint64(lo) + 1);
        return int(qint64(lo) + qint64(next() % span));
    }

    bool chance(double p) { return unit() < p; }

private:
    quint64 m_state;
};

} // namespace qvn::campus
