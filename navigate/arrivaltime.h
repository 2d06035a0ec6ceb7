// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn {

/// When the user arrives: `now` plus `remainingS` truncated to whole seconds (59.9 s adds
/// 59 s). None when the seconds are NaN, infinite or more than ten thousand years either way
/// (a bad route answer such as a duration of 1e308 s), and for an invalid `now`. Pure; any
/// thread.
[[nodiscard]] std::optional<QDateTime> arrivalTime(const QDateTime &now, double remainingS);

/// "Arrive at " and the arrival moment's time of day in the locale's short format (`now`'s
/// time zone); the empty text when there is no arrival moment.
[[nodiscard]] QString arrivalTimeText(const QDateTime &now, double remainingS);

} // namespace qvn
