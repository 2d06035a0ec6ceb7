// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencestats.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qvn {

/// The rules of the week's hour bars. Heights in points. Pure.
namespace weekbars {

constexpr double kFullHeight = 72; ///< the tallest day's bar
constexpr double kStub = 4; ///< a bar before it grows, and a day without hours

/// The full-scale value in hours: the most hours of any day, at least 1 (so a week of short
/// stays is not blown up to full height). Hours that are not finite count as 0.
[[nodiscard]] double scale(const QList<PresenceStats::DayHours> &days);

/// A bar's height: before the bars have grown, the stub; after, hours / scale of the full
/// height, never below the stub.
[[nodiscard]] double height(double hours, double scale, bool grown);

/// The index of the first day whose date is `picked`, -1 when none is (nothing picked, or the
/// picked day left the week).
[[nodiscard]] int pickedIndex(const QList<PresenceStats::DayHours> &days, const QDateTime &picked);

/// The readout of a picked day: "Tue · 2 h 30 min".
[[nodiscard]] QString readout(const PresenceStats::DayHours &day);

/// A column's accessibility label: "Tue: 2 h 30 min".
[[nodiscard]] QString columnLabel(const PresenceStats::DayHours &day);

/// A day as the bar chart's views read it: "key" (the ISO date), "label" ("Mon"),
/// "shortLabel" ("Mo"), "hours" (finite, ≥ 0), "hasHours", "readout" and "a11yLabel".
[[nodiscard]] QVariantMap dayRow(const PresenceStats::DayHours &day);

/// The streak line: "1 campus day in a row", "0 campus days in a row".
[[nodiscard]] QString streakText(int streakDays);

/// The streak row's accessibility value: how many days have hours, always "of 7":
/// "3 of 7 days on campus this week".
[[nodiscard]] QString streakA11yValue(const QList<PresenceStats::DayHours> &days);

} // namespace weekbars

} // namespace qvn
