// SPDX-License-Identifier: MIT
#include "ui/appmotion.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Builds each fixed curve once, on first use, in a function-local static and hands out copies.
// Only release may compute a curve per call, because its spring depends on the finger's speed and
// the distance left.
MotionCurve AppMotion::settle()
{
    static const MotionCurve c = MotionCurve::spring(Spring::fromResponse(0.42, 0.78));
    return c;
}

MotionCurve AppMotion::spring()
{
    static const MotionCurve c = MotionCurve::spring(Spring::fromResponse(0.38, 0.75));
    return c;
}

MotionCurve AppMotion::reduced()
{
    static const MotionCurve c = MotionCurve::timed(MotionCurve::Kind::EaseInOut, 0.2);
    return c;
}

MotionCurve AppMotion::exit()
{
    static const MotionCurve c = MotionCurve::timed(MotionCurve::Kind::EaseOut, 0.14);
    return c;
}

MotionCurve AppMotion::counter()
{
    static const MotionCurve c = MotionCurve::spring(Spring::fromResponse(0.35, 0.85));
    return c;
}

MotionCurve AppMotion::drag()
{
    static const MotionCurve c = MotionCurve::spring(Spring::fromResponse(0.16, 0.86));
    return c;
}

MotionCurve AppMotion::release(bool reduceMotion, double velocity, double distance)
{
    if (reduceMotion)
        return reduced();
    // The distance is the divisor below, so tiny values must not get through.
    if (!std::isfinite(velocity) || !std::isfinite(distance) || std::abs(distance) <= 1 || velocity == 0)
        return settle();
    const double v = std::clamp(velocity, -kMaxReleaseSpeed, kMaxReleaseSpeed);
    // The spring takes its speed in distances per second: 2400 px/s is clamped to 1200, which over
    // 300 px gives 4.
    return MotionCurve::spring(Spring(1, kReleaseStiffness, kReleaseDamping, v / distance));
}

} // namespace qvn

#include "moc_appmotion.cpp"
