// SPDX-License-Identifier: MIT
#include "guidance/anglespring.h"

#include "guidance/circularema.h"
#include "guidance/criticalspring.h"

#include <cmath>

namespace qvn {

// Setting a target wakes the spring, redirects it in mid-turn or empties it; each step then moves
// the remaining error towards zero through CriticalSpring. Redirecting keeps value and velocity,
// so the motion stays continuous.
void AngleSpring::setTarget(std::optional<double> angle, bool snapNow)
{
    if (!angle) {
        value.reset();
        target.reset();
        velocity = 0;
        return;
    }
    if (!std::isfinite(*angle))
        return;
    target = CircularEMA::normalize(*angle);
    if (snapNow || !value) {
        value = target;
        velocity = 0;
    }
}

void AngleSpring::snap()
{
    value = target;
    velocity = 0;
}

void AngleSpring::step(double dt)
{
    if (!value || !target)
        return;
    // Spring on the wrapped error so the turn always takes the shorter arc.
    double e = CircularEMA::diff(*target, *value);
    if (dt > 0) {
        const CriticalSpring::State next = CriticalSpring::step(e, velocity, 0.0, omega, dt);
        e = next.x;
        velocity = next.v;
    }
    // The error is relative to the target, so it is added back: target 10 and value 350 start with
    // e = -20, and if the step leaves -5, the value becomes 5.
    value = CircularEMA::normalize(*target + e);
    // Both limits must hold, or a fast pass through the target would stop dead there.
    if (std::abs(CircularEMA::diff(*target, *value)) < settleAngle
        && std::abs(velocity) < settleAngularSpeed) {
        value = target;
        velocity = 0;
    }
}

bool AngleSpring::isSettled() const
{
    if (!value || !target)
        return true;
    return std::abs(CircularEMA::diff(*target, *value)) < settleAngle
        && std::abs(velocity) < settleAngularSpeed;
}

} // namespace qvn
