// SPDX-License-Identifier: MIT
#include "guidance/circularema.h"

#include <cmath>
#include <limits>

namespace qvn {

double CircularEMA::update(double heading)
{
    if (!std::isfinite(heading)) // one broken compass sample must not poison the average
        return value.value_or(std::numeric_limits<double>::quiet_NaN());
    if (value)
        heading = *value + alpha * diff(*value, heading);
    value = normalize(heading);
    return *value;
}

double CircularEMA::normalize(double x)
{
    double r = std::fmod(x, 360.0);
    if (r < 0)
        r += 360.0;
    return r < 360.0 ? r : 0.0; // −1e-20 + 360 rounds up to 360
}

double CircularEMA::diff(double from, double to)
{
    double d = std::fmod(to - from, 360.0);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

} // namespace qvn
