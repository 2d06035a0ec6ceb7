// SPDX-License-Identifier: MIT
#include "food/slamframe.h"

#include "ui/spring.h"

#include <array>
#include <cmath>

namespace qvn {

namespace {

constexpr double kLandSeconds = 0.12; ///< the stamp reaches the card
constexpr double kSettleSeconds = 0.22; ///< the spring's share of the scale track
constexpr double kFadeSeconds = 0.08;
constexpr double kSpeckHoldSeconds = 0.11;
constexpr double kSpeckSeconds = 0.42;

double cubicEase(double u)
{
    return u * u * (3 - 2 * u);
}

double between(double from, double to, double eased)
{
    return from + (to - from) * eased;
}

/// The spring segment: the bounce of a spring of this length, as the kit's response and damping
/// fraction (a bounce b is a damping fraction 1 − b).
const Spring &settleSpring()
{
    static const Spring spring = Spring::fromResponse(0.5, 1 - 0.15);
    return spring;
}

double scaleAt(double t)
{
    if (t < kLandSeconds)
        return between(1.6, 0.92, cubicEase(t / kLandSeconds));
    if (t < kLandSeconds + kSettleSeconds)
        return between(0.92, 1.0, settleSpring().progress(t - kLandSeconds));
    return 1;
}

double dropAt(double t)
{
    return t < kLandSeconds ? between(-28, 0, cubicEase(t / kLandSeconds)) : 0;
}

double alphaAt(double t)
{
    return t < kFadeSeconds ? between(0.35, 1, t / kFadeSeconds) : 1;
}

double specksAt(double t)
{
    if (t < kSpeckHoldSeconds)
        return 0;
    return cubicEase(std::min(1.0, (t - kSpeckHoldSeconds) / kSpeckSeconds));
}

double joltAt(double t)
{
    // Linear keyframes (seconds, points); at rest until the stamp lands.
    struct Key
    {
        double t;
        double x;
    };
    static constexpr std::array<Key, 5> keys { {
        { kLandSeconds, 0 },
        { kLandSeconds + 0.035, 3 },
        { kLandSeconds + 0.085, -2.5 },
        { kLandSeconds + 0.135, 1.5 },
        { kLandSeconds + 0.185, 0 },
    } };
    if (t < keys.front().t)
        return 0;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].t)
            return between(keys[i - 1].x, keys[i].x, (t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t));
    }
    return 0;
}

} // namespace

SlamFrame slamFrameAt(double t)
{
    if (!(t >= 0) || t >= kSlamRunSeconds)
        return {};
    return SlamFrame { scaleAt(t), dropAt(t), alphaAt(t), specksAt(t), joltAt(t) };
}

} // namespace qvn
