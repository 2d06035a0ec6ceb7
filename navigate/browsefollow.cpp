// SPDX-License-Identifier: MIT
#include "navigate/browsefollow.h"

#include <algorithm>
#include <cmath>

namespace qvn::browsefollow {

double difference(double bearing, double followBearing)
{
    double d = std::fmod(bearing - followBearing, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

NavFollow next(
    const std::optional<NavFollow> &current, double bearing, double modelZoom, bool recenter, QUuid freshId)
{
    NavFollow f;
    if (current) {
        f = *current;
    } else {
        f.bearing = bearing;
        f.zoom = std::max(modelZoom, kMinZoom);
        f.recenterId = freshId;
    }
    f.topInsetFraction = 0;
    if (recenter)
        f.zoom = std::max(modelZoom, kMinZoom);
    if (!current || recenter) {
        f.bearing = bearing;
        f.recenterId = freshId;
    } else if (std::abs(difference(bearing, f.bearing)) > kBearingStep) {
        f.bearing = bearing;
    }
    return f;
}

int followState(bool guidanceActive, bool live, bool hasFollow, bool headingUp)
{
    if (guidanceActive || !live || !hasFollow)
        return 0;
    return headingUp ? 2 : 1;
}

QString locateIcon(int followState, bool hasPosition)
{
    if (followState == 2)
        return QStringLiteral("location.north.line.fill");
    if (followState == 1 || hasPosition)
        return QStringLiteral("location.fill");
    return QStringLiteral("location");
}

} // namespace qvn::browsefollow
