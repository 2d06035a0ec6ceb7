// SPDX-License-Identifier: MIT
#include "venue/location/currentpositionchoice.h"

#include "positioning/positionestimate.h"

#include <cmath>

namespace qvn {

namespace {

// Turns raw fixes and beacon estimates into positions and picks the current one by age and
// accuracy. The two builders reject unusable coordinates, so choose looks only at timestamps and
// GPS accuracy.
bool validCoordinate(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

} // namespace

std::optional<MyLocation> CurrentPositionChoice::choose(
    const std::optional<MyLocation> &beacon, const std::optional<MyLocation> &gps, double now)
{
    if (beacon && now - beacon->timestamp < freshBeaconS)
        return beacon;
    // With a beacon position 60 s old, a fix of 100 m wins here, while one of 150 m falls through
    // and the beacon is returned below.
    if (gps && gps->accuracyM <= goodGpsM)
        return gps;
    if (beacon && now - beacon->timestamp < usableBeaconS)
        return beacon;
    return gps ? gps : beacon;
}

std::optional<MyLocation> CurrentPositionChoice::fromFix(
    double lat, double lon, double horizontalAccuracy, double t)
{
    // Zero accuracy is accepted; NaN needs the explicit finite test because it would pass the
    // comparison with 0.
    if (!validCoordinate(lat, lon) || !std::isfinite(horizontalAccuracy) || horizontalAccuracy < 0
        || !std::isfinite(t))
        return std::nullopt;
    MyLocation l;
    l.lon = lon;
    l.lat = lat;
    l.accuracyM = horizontalAccuracy;
    l.source = MyLocation::Source::Gps;
    l.timestamp = t;
    return l;
}

std::optional<MyLocation> CurrentPositionChoice::fromEstimate(
    const PositionEstimate &e, MyLocation::Source source, double t)
{
    // Only the coordinates can reject an estimate; a bad spread is replaced below instead.
    if (!validCoordinate(e.lat, e.lon))
        return std::nullopt;
    MyLocation l;
    l.lon = e.lon;
    l.lat = e.lat;
    l.levelId = e.levelId;
    l.building = e.building;
    // std::max with NaN depends on argument order; spell the rule out.
    l.accuracyM = (std::isnan(e.spreadM) || e.spreadM < minBeaconAccuracyM) ? minBeaconAccuracyM : e.spreadM;
    l.source = source;
    l.timestamp = t;
    return l;
}

} // namespace qvn
