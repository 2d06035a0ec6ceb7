// SPDX-License-Identifier: MIT
#include "guidance/compassfilter.h"

#include "guidance/circularema.h"

#include <cmath>

namespace qvn {

// Turns raw compass readings into a smoothed heading that expires. Accepted readings are blended
// along the shorter arc and restart the freshness period that value checks. Rejected ones leave
// the stored heading and its time untouched, so they cannot prolong it.
std::optional<double> CompassFilter::update(double reading, double accuracy, double t)
{
    const bool rejected = !std::isfinite(reading) || !std::isfinite(accuracy) || accuracy < 0
        || accuracy > maxAccuracyDeg || !std::isfinite(t);
    if (rejected)
        return std::isfinite(t) ? value(t) : std::nullopt;

    const double h = CircularEMA::normalize(reading);
    // Without usable history, or when time runs backwards, the average restarts at this reading.
    if (!heading || !lastValidT || t < *lastValidT || t - *lastValidT > staleS) {
        heading = h;
    } else {
        // A reading after a long pause weighs more than one a moment later.
        const double alpha = tau > 0 ? 1.0 - std::exp(-(t - *lastValidT) / tau) : 1.0;
        // With tau 1 and 1 s elapsed alpha is about 0.63, so 350 followed by 10 gives about 2.6.
        heading = CircularEMA::normalize(*heading + alpha * CircularEMA::diff(*heading, h));
    }
    lastValidT = t;
    return heading;
}

std::optional<double> CompassFilter::value(double t) const
{
    if (!heading || !lastValidT)
        return std::nullopt;
    if (t - *lastValidT <= staleS)
        return heading;
    return std::nullopt;
}

void CompassFilter::reset()
{
    heading.reset();
    lastValidT.reset();
}

double CompassFilter::needleAngle(double bearing, double heading)
{
    return CircularEMA::diff(heading, bearing);
}

double CompassFilter::unwrap(double angle, double previous)
{
    // The result may leave [0, 360): previous 350 and angle 10 give 370, a turn of 20 instead of
    // 340 back.
    return previous + CircularEMA::diff(previous, angle);
}

} // namespace qvn
