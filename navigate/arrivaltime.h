// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace qvn {

/// The moment a walk of `durationS` seconds that starts at `now` ends: the duration truncated
/// to whole seconds (59.9 s counts as 59 s) added to `now`. None when `now` is invalid, when the
/// duration is not a finite number, when its whole seconds or the resulting moment do not fit a
/// signed 64-bit count of milliseconds, or when the moment lies more than 100 million days from
/// 1970 (the calendar's own limit is near). Pure; any
/// thread.
[[nodiscard]] std::optional<QDateTime> arrivalTime(const QDateTime &now, double durationS);

/// "Arrive at " and the arrival time of `arrivalTime` in `locale`'s short time format (hours
/// and minutes); the empty text when there is no arrival time.
[[nodiscard]] QString arrivalText(const QDateTime &now, double durationS, const QLocale &locale = QLocale());

} // namespace qvn
