// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/lunchrecords.h"

#include <QLocale>
#include <QTimeZone>

namespace qvn {

/// The short day label of a past lunch, seen from `nowSeconds` (seconds since 1970) in the
/// device's time zone and locale:
///  - nothing when the lunch has no date or its date text does not parse (parseServerDate);
///  - "today" / "yesterday" (fixed English words) when the date falls on that calendar day;
///  - the abbreviated weekday ("EEE") when it lies 2 to 6 whole days back;
///  - day and abbreviated month ("d MMM", in the locale's order of day and month) when it lies
///    7 or more days back or after today.
/// Days are counted between the starts of the two calendar days in `zone`. A date-only text
/// ("2026-03-16") is that calendar day in any zone; a date with a time is the instant's day in
/// `zone`. Pure.
[[nodiscard]] std::optional<QString> lunchDayLabel(
    const FoodLunchDTO &lunch, double nowSeconds, const QTimeZone &zone, const QLocale &locale);

} // namespace qvn
