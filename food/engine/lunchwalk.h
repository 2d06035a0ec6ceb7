// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// A walk to a canteen: metres and seconds, both finite and within 0…kLunchWalkLimit.
struct LunchWalk
{
    double metres = 0;
    double seconds = 0;
    friend bool operator==(const LunchWalk &, const LunchWalk &) = default;
};

/// The largest metres or seconds a walk may have (10 000 km, or about 116 days): anything
/// beyond is a broken server value, never a walk across campus.
inline constexpr double kLunchWalkLimit = 1e7;

/// The walk when both values are finite and within 0…kLunchWalkLimit; otherwise none.
[[nodiscard]] std::optional<LunchWalk> checkedLunchWalk(double metres, double seconds);

/// From the server's walking minutes: seconds = minutes × 60; metres = `distanceM` when given,
/// else the minutes walked at 1.2 m/s. None outside the range of checkedLunchWalk.
[[nodiscard]] std::optional<LunchWalk> lunchWalkFromMinutes(double walkMin, std::optional<double> distanceM);

/// From a distance in metres: seconds = `durationS` when given, else the distance at 1.3 m/s.
[[nodiscard]] std::optional<LunchWalk> lunchWalkFromDistance(
    double distanceM, std::optional<double> durationS);

/// The straight line (haversine, Earth diameter 12 742 000 m) between two positions in degrees,
/// × 1.25 for the detours of real paths, walked at 1.3 m/s. None for a position that is not
/// finite or off the globe (|lat| > 90, |lon| > 180).
[[nodiscard]] std::optional<LunchWalk> lunchStraightWalk(
    double fromLon, double fromLat, double toLon, double toLat);

/// "N min walk · D": N the rounded minutes (halves away from zero, at least 1), D the metres
/// rounded to whole ones and " m", or once that rounding reaches 1000 m the kilometres rounded
/// to one decimal and " km" (999.6 m is "1.0 km"). Numbers in the default locale's form, words
/// through `tr` (context "LunchWalk"). The empty text when the
/// values fail checkedLunchWalk (checked before any conversion to an integer).
[[nodiscard]] QString walkText(double metres, double seconds);

} // namespace qvn
