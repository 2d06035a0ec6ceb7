// SPDX-License-Identifier: MIT
#pragma once

// Lookups over a cache of lecture weeks keyed by week start (timetablecalendar.h), as the
// week model keeps them. Pure; any thread.

#include "core/types/timetablerecords.h"

#include <QDateTime>
#include <QMap>
#include <optional>

namespace qvn::timetable {

using WeekEvents = QMap<QDateTime, QList<ScheduleEventDTO>>;

/// The day's events of the week that holds it, ordered by start (stable: equal starts keep
/// their order in the week's list).
[[nodiscard]] QList<ScheduleEventDTO> eventsOnDay(const WeekEvents &weeks, const QDateTime &date);

/// The start of the day of the earliest event that begins on a later day than `date`'s (the
/// first met among equal starts); none when no cached event does.
[[nodiscard]] std::optional<QDateTime> nextLectureDay(const WeekEvents &weeks, const QDateTime &date);

} // namespace qvn::timetable
