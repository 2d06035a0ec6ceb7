// SPDX-License-Identifier: MIT
#include "timetable/engine/weekevents.h"

#include "timetable/engine/timetablecalendar.h"

#include <algorithm>

namespace qvn::timetable {

QList<ScheduleEventDTO> eventsOnDay(const WeekEvents &weeks, const QDateTime &date)
{
    QList<ScheduleEventDTO> day;
    // The key must equal the week's start exactly; a week that isn't cached gives an empty list,
    // the same as a day without events.
    const auto week = weeks.constFind(startOfWeek(date));
    if (week == weeks.cend())
        return day;
    const QDate wanted = timetableDate(date);
    for (const ScheduleEventDTO &event : *week) {
        if (timetableDate(event.start) == wanted)
            day.append(event);
    }
    std::stable_sort(day.begin(), day.end(),
        [](const ScheduleEventDTO &a, const ScheduleEventDTO &b) { return a.start < b.start; });
    return day;
}

std::optional<QDateTime> nextLectureDay(const WeekEvents &weeks, const QDateTime &date)
{
    // For a Tuesday at 15:00 this is the start of Wednesday: the rest of Tuesday is left out,
    // while an event starting exactly at the threshold counts.
    const QDateTime threshold = addingDays(1, startOfDay(date));
    const ScheduleEventDTO *first = nullptr;
    // Scans the whole cache, so the result doesn't depend on the order of events inside a week's
    // list.
    for (const QList<ScheduleEventDTO> &week : weeks) {
        for (const ScheduleEventDTO &event : week) {
            if (event.start >= threshold && (!first || event.start < first->start))
                first = &event;
        }
    }
    if (!first)
        return std::nullopt;
    return startOfDay(first->start);
}

} // namespace qvn::timetable
