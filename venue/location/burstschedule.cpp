// SPDX-License-Identifier: MIT
#include "venue/location/burstschedule.h"

namespace qvn {

// Answers the sampler's timing questions from ShareCadence's rules and limits, without state of
// its own.
bool BurstSchedule::burstDone(double elapsed, int scans, std::optional<double> spreadM)
{
    return ShareCadence::burstDone(elapsed, scans, spreadM);
}

bool BurstSchedule::nextBurstDue(double sinceEnd, bool moving)
{
    return sinceEnd >= ShareCadence::interval(moving);
}

bool BurstSchedule::resetBelief(std::optional<double> pausedAt, double now)
{
    // Without a recorded pause there is no reset, and a pause of exactly the limit keeps the
    // belief.
    return pausedAt && now - *pausedAt > ShareCadence::resetAfterPause;
}

} // namespace qvn
