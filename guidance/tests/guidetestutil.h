// SPDX-License-Identifier: MIT
#pragma once

// Helpers shared by the guidance engine tests: routes laid out in metres around a fixed
// origin, and seeded Gaussian noise that is the same on every platform.

#include "guidance/guidefix.h"
#include "guidance/guideleg.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace qvn::test {

constexpr double originLon = 10.0;
constexpr double originLat = 50.0;

/// The coordinate x metres east and y metres north of the test origin, in the guide path frame
/// of any path that starts at the origin.
inline GuideCoord at(double x, double y)
{
    const double cosLat = std::cos(originLat * std::numbers::pi / 180.0);
    return { originLon + x / (cosLat * 111320.0), originLat + y / 111132.0 };
}

inline std::vector<GuideCoord> line(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<GuideCoord> out;
    for (const auto &[x, y] : xy)
        out.push_back(at(x, y));
    return out;
}

inline GuideFix fixAt(double x, double y, std::optional<QString> level, double accuracy, double t)
{
    const GuideCoord c = at(x, y);
    return GuideFix(c.lon, c.lat, std::move(level), accuracy, t);
}

/// Standard normal samples from a seeded engine (Box–Muller, so the numbers do not depend on
/// the standard library's distribution code).
class Gaussian
{
public:
    explicit Gaussian(uint64_t seed)
        : m_engine(seed)
    {
    }
    double next()
    {
        const double u1 = (double(m_engine() >> 11) + 0.5) / 9007199254740992.0;
        const double u2 = double(m_engine() >> 11) / 9007199254740992.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * (double(m_engine() >> 11) / 9007199254740992.0);
    }
    std::mt19937_64 &engine() { return m_engine; }

private:
    std::mt19937_64 m_engine;
};

} // namespace qvn::test
