// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencestats.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace qvn {

/// The "Longest day" row's value: its hours, " · ", and the date with the abbreviated weekday,
/// the day of the month and the abbreviated month in `locale`'s own order ("2 h 30 min · Tue,
/// Dec 8" in en_US); "—" without a longest day. The date is the day's calendar date, whatever
/// the zone it was worked out in. Thread-safe; builds an ICU formatter per call.
[[nodiscard]] QString longestDayText(
    const std::optional<PresenceStats::LongestDay> &longest, const QLocale &locale);

/// Just the date part of `longestDayText` (for tests of the locale rules).
[[nodiscard]] QString shortDayDate(const QDate &date, const QLocale &locale);

} // namespace qvn
