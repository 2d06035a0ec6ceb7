// SPDX-License-Identifier: MIT
#include "food/slamstep.h"

#include "ui/appmotion.h"

#include <cmath>

namespace qvn {

namespace {

// Decides from the like progress and the side already slammed whether a stamp slams, lifts or
// stays put; no state is kept, so the caller passes the slammed side in each time. Both slam
// checks run before the lift check, so a jump from 1.2 to -1.1 slams the pass side without a reset
// between.
constexpr int kResetMs = 150;
constexpr double kStampBaseAngle = 14;

SlamStep slam(int direction, bool reduceMotion)
{
    SlamStep step;
    step.kind = SlamStep::Kind::slam;
    step.direction = direction;
    step.animate = !reduceMotion;
    step.hapticDelay = reduceMotion ? 0 : kSlamHapticDelaySeconds;
    return step;
}

} // namespace

SlamStep slamStep(double q, int slamNow, bool reduceMotion)
{
    if (!std::isfinite(q))
        return {};
    if (q > 1 && slamNow <= 0)
        return slam(+1, reduceMotion);
    if (q < -1 && slamNow >= 0)
        return slam(-1, reduceMotion);
    // The product measures progress on the slammed side: with slamNow -1, q = -0.8 gives 0.8,
    // below about 0.864, and resets, while -0.9 holds.
    if (slamNow != 0 && q * slamNow < kSlamKeepProgress) {
        SlamStep step;
        step.kind = SlamStep::Kind::reset;
        step.resetMs = reduceMotion ? int(std::lround(AppMotion::reduced().duration() * 1000)) : kResetMs;
        return step;
    }
    return {};
}

double stampAngle(bool like, double slamTilt, bool reduceMotion)
{
    const double base = like ? -kStampBaseAngle : kStampBaseAngle;
    return reduceMotion ? base : base + slamTilt;
}

} // namespace qvn
