// SPDX-License-Identifier: MIT
#include "food/engine/lunchwalk.h"

#include "core/geo/haversine.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Makes a walk from minutes, a distance or two positions, whichever is known, and fills in the
// other value with an assumed speed. The three makers hand their pair to checkedLunchWalk, so a
// walk they return has both values in range. walkText takes raw numbers and therefore repeats that
// check before it formats them.
constexpr double kSecondsPerMinute = 60;
constexpr double kMinutesOnlySpeed = 1.2; ///< m/s, when the server gives only minutes
constexpr double kDistanceOnlySpeed = 1.3; ///< m/s, when only a distance is known
constexpr double kDetourFactor = 1.25;
constexpr double kMetresPerKilometre = 1000;

bool inRange(double value)
{
    return std::isfinite(value) && value >= 0 && value <= kLunchWalkLimit;
}

bool onGlobe(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

} // namespace

std::optional<LunchWalk> checkedLunchWalk(double metres, double seconds)
{
    if (!inRange(metres) || !inRange(seconds))
        return std::nullopt;
    return LunchWalk { metres, seconds };
}

std::optional<LunchWalk> lunchWalkFromMinutes(double walkMin, std::optional<double> distanceM)
{
    // 5 minutes are 300 s and, without a distance, 360 m.
    const double seconds = walkMin * kSecondsPerMinute;
    return checkedLunchWalk(distanceM.value_or(seconds * kMinutesOnlySpeed), seconds);
}

std::optional<LunchWalk> lunchWalkFromDistance(double distanceM, std::optional<double> durationS)
{
    // 650 m without a duration take 500 s.
    return checkedLunchWalk(distanceM, durationS.value_or(distanceM / kDistanceOnlySpeed));
}

std::optional<LunchWalk> lunchStraightWalk(double fromLon, double fromLat, double toLon, double toLat)
{
    if (!onGlobe(fromLon, fromLat) || !onGlobe(toLon, toLat))
        return std::nullopt;
    // The detour comes before the time, so both values include it: 400 m straight become 500 m and
    // about 385 s.
    const double metres = geo::haversineMetres(fromLon, fromLat, toLon, toLat) * kDetourFactor;
    return checkedLunchWalk(metres, metres / kDistanceOnlySpeed);
}

QString walkText(double metres, double seconds)
{
    // Has to come before the qint64 conversions, as converting a double beyond the integer's range
    // is undefined.
    if (!checkedLunchWalk(metres, seconds))
        return {};
    const auto minutes = qint64(std::round(seconds / kSecondsPerMinute));
    const QLocale locale;
    // Rounded first, the unit chosen after: 999.6 m rounds to 1000 m, which is a kilometre.
    const auto wholeMetres = qint64(std::round(metres));
    // 1240 m becomes 12.4, rounds to 12 and shows as 1.2 km.
    const QString distance = wholeMetres >= qint64(kMetresPerKilometre)
        ? QCoreApplication::translate("LunchWalk", "%1 km")
              .arg(locale.toString(std::round(metres / 100) / 10, 'f', 1))
        : QCoreApplication::translate("LunchWalk", "%1 m").arg(locale.toString(wholeMetres));
    return QCoreApplication::translate("LunchWalk", "%1 min walk \u00B7 %2")
        .arg(locale.toString(std::max<qint64>(minutes, 1)), distance);
}

} // namespace qvn
