// SPDX-License-Identifier: MIT
#include "venue/location/burstschedule.h"

namespace qvn {

bool BurstSchedule::burstDone(double elapsed, int scans, std::optional<double> spreadM)
{
    if (elapsed >= maxBurstS)
        return true;
    return spreadM && scans >= enoughScans && *spreadM <= goodSpreadM;
}

bool BurstSchedule::nextBurstDue(double sinceEnd, bool moving)
{
    return sinceEnd >= (moving ? movingGapS : stillGapS);
}

bool BurstSchedule::resetBelief(std::optional<double> pausedAt, double now)
{
    return pausedAt && now - *pausedAt > resetBeliefAfterS;
}

} // namespace qvn
