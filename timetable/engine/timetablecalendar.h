// SPDX-License-Identifier: MIT
#pragma once

// The one calendar all timetable code reckons days and weeks in: the campus zone
// ("Europe/Zurich"), weeks from Monday to Sunday, whatever the machine's zone or locale says.
// A day is the instant of its 00:00 there (its start of day); a week is the instant of its
// Monday 00:00 (its week start), the key the week model caches a week under.
//
// Day and week steps are calendar-date arithmetic in that zone (QDate::addDays, then the new
// date's 00:00), never subtraction of 24-hour periods, so they keep 00:00 across daylight-saving
// changes: consecutive week starts are 167 h apart over the spring change and 169 h over the
// autumn one. Pure functions, any thread.

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QTimeZone>

namespace qvn::timetable {

/// "Europe/Zurich" from the system's time-zone database; the machine's own zone only when the
/// database lacks it. Created once, on first use, and kept for the life of the process.
[[nodiscard]] QTimeZone timetableTimeZone();

/// The date's wall-clock time in the timetable zone.
[[nodiscard]] QDateTime inTimetableZone(const QDateTime &date);
/// The calendar day (in the timetable zone) that holds the instant.
[[nodiscard]] QDate timetableDate(const QDateTime &date);

/// 00:00 of the day that holds the date.
[[nodiscard]] QDateTime startOfDay(const QDateTime &date);
/// Monday 00:00 of the week that holds the date (a Sunday belongs to the week that began six
/// days before it).
[[nodiscard]] QDateTime startOfWeek(const QDateTime &date);
/// The date moved by n weeks (n × 7 calendar days at the same wall-clock time); unchanged
/// when that time cannot be formed.
[[nodiscard]] QDateTime addingWeeks(int weeks, const QDateTime &date);
/// The date moved by n calendar days at the same wall-clock time; unchanged when that time
/// cannot be formed.
[[nodiscard]] QDateTime addingDays(int days, const QDateTime &date);
/// Whole weeks from a's week to b's week; negative when b's week is earlier.
[[nodiscard]] int weeksBetween(const QDateTime &a, const QDateTime &b);
/// Whole calendar days from a's day to b's day; negative when b's day is earlier.
[[nodiscard]] int daysBetween(const QDateTime &a, const QDateTime &b);
/// Monday to Friday (five days' starts) of the week that begins at `weekStart`.
[[nodiscard]] QList<QDateTime> weekDays(const QDateTime &weekStart);
[[nodiscard]] bool isSameDay(const QDateTime &a, const QDateTime &b);
/// Saturday or Sunday.
[[nodiscard]] bool isWeekend(const QDateTime &date);

/// The date in the timetable zone formatted by a date-format pattern in the common pattern
/// letters (EEE, EEEE, d, dd, MMM, MMMM, LLLL, yyyy, HH, mm; text in single quotes is
/// literal), mapped once to Qt's. Callers pass the locale: "en_GB" for names of days and
/// months, "en_US_POSIX" for clock times.
[[nodiscard]] QString formatDate(const QDateTime &date, const QString &pattern, const QLocale &locale);
/// The Qt form of such a pattern (for tests and callers that format many dates).
[[nodiscard]] QString qtDatePattern(const QString &pattern);

} // namespace qvn::timetable
