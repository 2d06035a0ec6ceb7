// SPDX-License-Identifier: MIT
#include "navigate/browsefollow.h"

#include <algorithm>
#include <cmath>

namespace qvn::browsefollow {

// Decides how the browse map's camera follows the user. The caller hands the last NavFollow back
// to next(), which turns it only when difference() exceeds the step; nothing is stored here.
// locateIcon() takes the number that followState() returns.
double difference(double bearing, double followBearing)
{
    // fmod keeps the sign and stays within ±360, so one correction is enough: 350 against 10 gives
    // 340, then −20.
    double d = std::fmod(bearing - followBearing, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

QList<NavLonLat> fillAround(NavLonLat at, const QList<NavPolygon> &polygons)
{
    double minLon = INFINITY, maxLon = -INFINITY, minLat = INFINITY, maxLat = -INFINITY;
    for (const NavPolygon &polygon : polygons)
        for (const NavRing &ring : polygon)
            for (const NavLonLat &p : ring) {
                if (!std::isfinite(p.lon) || !std::isfinite(p.lat))
                    continue;
                minLon = std::min(minLon, p.lon);
                maxLon = std::max(maxLon, p.lon);
                minLat = std::min(minLat, p.lat);
                maxLat = std::max(maxLat, p.lat);
            }
    // Without a finite point the minimum is still +infinity and the maximum −infinity, so this
    // comparison fails.
    if (!(minLon <= maxLon) || !std::isfinite(at.lon) || !std::isfinite(at.lat))
        return {};
    const double halfLon = (maxLon - minLon) / 2, halfLat = (maxLat - minLat) / 2;
    return { { at.lon - halfLon, at.lat - halfLat }, { at.lon + halfLon, at.lat - halfLat },
        { at.lon + halfLon, at.lat + halfLat }, { at.lon - halfLon, at.lat + halfLat } };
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
        // Compared with the bearing last taken, so small turns add up: from 0, a heading of 4 is
        // ignored and 8 turns the camera.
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
    // A known position fills the symbol even when not following, so state 0 can look like state 1.
    if (followState == 1 || hasPosition)
        return QStringLiteral("location.fill");
    return QStringLiteral("location");
}

} // namespace qvn::browsefollow
