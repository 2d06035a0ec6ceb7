// SPDX-License-Identifier: MIT
#include "guidance/sharecadence.h"

namespace qvn::ShareCadence {

// Turns the movement state and the progress of a burst into scan timing.
double interval(bool moving)
{
    return moving ? movingInterval : stillInterval;
}

bool burstDone(double elapsed, int scans, std::optional<double> spreadM)
{
    // Without a spread a burst can end only by its time limit, however many scans it has.
    return elapsed >= burstMax || (scans >= settleMinScans && spreadM && *spreadM <= settleSpreadM);
}

double dutyCycle(bool moving, double burst)
{
    // A 12 s burst gives 12 / 42, about 0.29, while moving and 12 / 192 = 0.0625 while still.
    return burst / (burst + interval(moving));
}

} // namespace qvn::ShareCadence
