// SPDX-License-Identifier: MIT
#include "guidance/friendglide.h"

namespace qvn {

namespace {

// At least minDuration, at most maxDuration; a time that is not a number gets the shortest.
double clampedDuration(std::optional<double> sinceReceived)
{
    if (!sinceReceived || !(*sinceReceived >= FriendGlide::minDuration))
        return FriendGlide::minDuration;
    return *sinceReceived > FriendGlide::maxDuration ? FriendGlide::maxDuration : *sinceReceived;
}

} // namespace

std::optional<FriendGlide> FriendGlide::plan(const std::optional<ShareFix> &shown,
    std::optional<double> shownFixTime, const ShareFix &to, double fixTime,
    std::optional<double> lastReceived, double now)
{
    if (!shown || ShareFix::placeChanged(*shown, to))
        return std::nullopt;
    const double d = ShareFix::distanceM(*shown, to);
    // Written so that a distance that is not a number jumps too.
    if (!(d <= maxDistanceM))
        return std::nullopt;
    if (shownFixTime) {
        const double dt = fixTime - *shownFixTime;
        if (dt > maxGap)
            return std::nullopt;
        if (dt >= minDtForSpeed && d / dt > maxSpeed)
            return std::nullopt;
    }
    const std::optional<double> sinceReceived
        = lastReceived ? std::optional<double>(now - *lastReceived) : std::nullopt;
    return FriendGlide { *shown, to, now, clampedDuration(sinceReceived) };
}

double FriendGlide::progress(double t) const
{
    // A glide without length (not one `plan` makes) is a jump at its start, as `isDone` says.
    if (!(duration > 0))
        return t - start >= 0 ? 1 : 0;
    const double u = (t - start) / duration;
    if (!(u > 0))
        return 0;
    if (u >= 1)
        return 1;
    return 0.5 * u + 0.5 * u * (2 - u);
}

ShareFix FriendGlide::position(double t) const
{
    const double e = progress(t);
    ShareFix at = to;
    if (e < 1) {
        at.lon = from.lon + (to.lon - from.lon) * e;
        at.lat = from.lat + (to.lat - from.lat) * e;
    }
    return at;
}

bool FriendGlide::isDone(double t) const
{
    return t - start >= duration;
}

} // namespace qvn
