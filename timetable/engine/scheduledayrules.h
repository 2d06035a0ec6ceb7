// SPDX-License-Identifier: MIT
#pragma once

// The texts and colour roles of the schedule tab: a lecture row by its time state, a day
// tile's spoken label, the day heading, the empty day, the "Today" target and the lecture
// sheet's time line. Colours are palette role names (`AppPalette` properties, such as
// "accentDeep"), so the screen and its tests agree on them without a GUI. Dates are read in the
// timetable calendar (timetablecalendar.h). Pure; any thread.

#include "core/types/timetablerecords.h"
#include "timetable/engine/lecturetimestates.h"

#include <QDateTime>
#include <optional>

namespace qvn::timetable {

/// A row's status element: what it shows, in which colour, what the screen reader says
/// instead, and the number the rolling text counts down (0: nothing rolls).
struct RowStatus
{
    QString text;
    QString colour;
    QString spoken;
    int rollingValue = 0;
    friend bool operator==(const RowStatus &, const RowStatus &) = default;
};

/// Running: "12 min left"; next within 90 minutes: "in 5 min"; past: "Finished"; later, and a
/// next lecture further away: the lecture's length (`durationText`).
[[nodiscard]] RowStatus rowStatus(const ScheduleTimeState &state, const QString &durationText);

/// The colours of a row's start time, title and course type.
struct RowColours
{
    QString start;
    QString title;
    QString type;
    friend bool operator==(const RowColours &, const RowColours &) = default;
};
[[nodiscard]] RowColours rowColours(const ScheduleTimeState &state);

/// How a row's card is drawn: running (tinted, filled up to its progress, shadowed), plain
/// (surface, shadowed) or past (background, no shadow).
enum class RowCard { running, plain, past };
[[nodiscard]] RowCard rowCard(const ScheduleTimeState &state);

/// The hint of a row for the screen reader: the next lecture says so, whatever its distance.
[[nodiscard]] QString rowHint(const ScheduleTimeState &state);

/// A day tile's spoken label: "Tuesday 14 October", then ", today" and ", has lectures".
[[nodiscard]] QString tileLabel(const QDateTime &day, bool isToday, bool hasEvents);

/// The day list's heading: "Today" and the full date for today, else the weekday name and the
/// date without it.
struct DayHeading
{
    QString title;
    QString subtitle;
    friend bool operator==(const DayHeading &, const DayHeading &) = default;
};
[[nodiscard]] DayHeading dayHeading(const QDateTime &selectedDay, const QDateTime &now);

/// What the empty day offers.
enum class EmptyDayAction { showNextDay, addCourses, useDemo };

/// The empty day's message (two lines at most, joined by "\n") and its one action.
struct EmptyDay
{
    QString message;
    QString actionTitle;
    EmptyDayAction action = EmptyDayAction::useDemo;
    friend bool operator==(const EmptyDay &, const EmptyDay &) = default;
};
/// `next`: the next cached lecture day after the selected one, if any.
[[nodiscard]] EmptyDay emptyDay(const std::optional<QDateTime> &next, bool demoActive);

/// The day "Today" selects: the start of today, or on a weekend the Monday after it.
[[nodiscard]] QDateTime todayTarget(const QDateTime &now);

/// The month title of the selected day ("March 2025") and the title button's spoken label
/// ("Choose date, Wednesday 5 March").
[[nodiscard]] QString monthTitle(const QDateTime &selectedDay);
[[nodiscard]] QString chooseDateLabel(const QDateTime &selectedDay);

/// The lecture sheet's time line: "Tuesday 14 October, 08:15–10:00 · 1 h 45 min".
[[nodiscard]] QString lectureTimeText(const ScheduleEventDTO &event);

/// A clock time as the rows show it ("08:15").
[[nodiscard]] QString clockText(const QDateTime &time);

} // namespace qvn::timetable
