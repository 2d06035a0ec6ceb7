// SPDX-License-Identifier: MIT
#include "guidance/guidefix.h"

#include "guidance/guidelevel.h"

namespace qvn {

// Holds a position with its level normalised on construction, and judges age by the same limit for
// a whole fix or a bare time.
GuideFix::GuideFix(double lon, double lat, std::optional<QString> levelId, double accuracyM, double timestamp)
    : lon(lon)
    , lat(lat)
    , levelId(GuideLevel::normalize(levelId))
    , accuracyM(accuracyM)
    , timestamp(timestamp)
{
}

bool GuideFix::isStale(double now) const
{
    // An age of exactly 30 s is still fresh, as is a timestamp ahead of now.
    return now - timestamp > staleAfter;
}

bool GuideFix::isStale(double time, bool indoor, double now)
{
    return indoor && now - time > staleAfter;
}

} // namespace qvn
