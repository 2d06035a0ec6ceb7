// SPDX-License-Identifier: MIT
#include "guidance/criticalspring.h"

#include <cmath>

namespace qvn {

CriticalSpring::State CriticalSpring::step(double x, double v, double target, double omega, double dt)
{
    if (!(dt > 0))
        return { x, v };
    if (std::isinf(dt)) // the closed form would compute ∞ · 0 here
        return { target, 0.0 };
    const double e = x - target;
    const double c = v + omega * e;
    const double decay = std::exp(-omega * dt);
    return { target + (e + c * dt) * decay, (v - omega * dt * c) * decay };
}

} // namespace qvn
