// SPDX-License-Identifier: MIT
#include "timetable/engine/scheduledayrules.h"

#include "timetable/engine/timetablecalendar.h"

#include <QCoreApplication>

namespace qvn::timetable {

namespace {

using Kind = ScheduleTimeState::Kind;

// These names are compared as plain strings, so a changed spelling must also be changed wherever
// the role is looked up.
const QString kAccent = QStringLiteral("accentDeep");
const QString kPrimary = QStringLiteral("textPrimary");
const QString kSecondary = QStringLiteral("textSecondary");
const QString kTertiary = QStringLiteral("textTertiary");

QString text(const char *english)
{
    // Placeholders are filled in by the callers after translation, so a translation can put %1
    // wherever its grammar needs it.
    return QCoreApplication::translate("ScheduleDayRules", english);
}

QLocale british()
{
    // A fixed locale keeps day and month names in English whatever the system language is.
    return QLocale(QStringLiteral("en_GB"));
}

bool nextWithMinutes(const ScheduleTimeState &state)
{
    return state.kind == Kind::next && state.minutesUntil.has_value();
}

} // namespace

RowStatus rowStatus(const ScheduleTimeState &state, const QString &durationText)
{
    // Each kind is named and there is no default, so a compiler can warn here when a kind is
    // added. The cases that break share the return below, which shows the lecture's length.
    switch (state.kind) {
    case Kind::inProgress:
        // The same minute count feeds the shown text, the spoken text and the rolling value, so
        // the three cannot disagree.
        return { text("%1 left").arg(shortDurationText(state.minutesLeft)), kAccent,
            text("happening now, %1 left").arg(spokenDurationText(state.minutesLeft)), state.minutesLeft };
    case Kind::next:
        if (state.minutesUntil)
            return { text("in %1").arg(shortDurationText(*state.minutesUntil)), kAccent,
                text("starts in %1").arg(spokenDurationText(*state.minutesUntil)), *state.minutesUntil };
        // A next lecture without minutes is too far away for a countdown and is shown like a later
        // one.
        break;
    case Kind::past:
        return { text("Finished"), kTertiary, text("finished"), 0 };
    case Kind::later:
        break;
    }
    return { durationText, kSecondary, durationText, 0 };
}

RowColours rowColours(const ScheduleTimeState &state)
{
    switch (state.kind) {
    case Kind::inProgress:
        return { kAccent, kAccent, kSecondary };
    case Kind::past:
        return { kTertiary, kSecondary, kTertiary };
    case Kind::next:
    case Kind::later:
        break;
    }
    // Only a next lecture with a countdown gets the accent on its start time, matching the accent
    // that rowStatus gives its text.
    return { nextWithMinutes(state) ? kAccent : kPrimary, kPrimary, kSecondary };
}

RowCard rowCard(const ScheduleTimeState &state)
{
    switch (state.kind) {
    case Kind::inProgress:
        return RowCard::running;
    case Kind::past:
        return RowCard::past;
    case Kind::next:
    case Kind::later:
        break;
    }
    return RowCard::plain;
}

QString rowHint(const ScheduleTimeState &state)
{
    // Tests the kind alone, so a next lecture keeps this hint even when rowStatus shows no
    // countdown for it.
    return state.kind == Kind::next ? text("Your next lecture. Opens details.") : text("Opens details.");
}

QString tileLabel(const QDateTime &day, bool isToday, bool hasEvents)
{
    QString label = formatDate(day, QStringLiteral("EEEE d MMMM"), british());
    // Each step wraps the label built so far, which fixes the order: "Tuesday 14 October, today,
    // has lectures".
    if (isToday)
        label = text("%1, today").arg(label);
    if (hasEvents)
        label = text("%1, has lectures").arg(label);
    return label;
}

DayHeading dayHeading(const QDateTime &selectedDay, const QDateTime &now)
{
    if (isSameDay(selectedDay, now))
        return { text("Today"), formatDate(selectedDay, QStringLiteral("EEEE, d MMMM yyyy"), british()) };
    return { formatDate(selectedDay, QStringLiteral("EEEE"), british()),
        formatDate(selectedDay, QStringLiteral("d MMMM yyyy"), british()) };
}

EmptyDay emptyDay(const std::optional<QDateTime> &next, bool demoActive)
{
    // A known next lecture day comes before the demo switch, so the demo texts below apply only
    // when there is no day to jump to.
    if (next)
        return { text("No lectures today.\nNext: %1.")
                     .arg(formatDate(*next, QStringLiteral("EEEE d MMMM"), british())),
            text("Show next lecture day"), EmptyDayAction::showNextDay };
    if (demoActive)
        return { text("No lectures today."), text("Add courses"), EmptyDayAction::addCourses };
    // The add button's plus as plain text: an emoji form would draw as a box where no emoji
    // font is installed.
    return { text("Nothing in your schedule yet.\nAdd your courses from + — or fill a week with "
                  "example lectures to try it out."),
        text("Use a demo timetable"), EmptyDayAction::useDemo };
}

QDateTime todayTarget(const QDateTime &now)
{
    const QDateTime today = startOfDay(now);
    // The week is counted from its Monday, so a weekend needs one week more: Saturday 8 March 2025
    // goes back to Monday 3 March and then on to Monday 10 March.
    return isWeekend(today) ? addingWeeks(1, startOfWeek(today)) : today;
}

QString monthTitle(const QDateTime &selectedDay)
{
    // LLLL is the stand-alone month name, the form for a month without a day number beside it.
    return formatDate(selectedDay, QStringLiteral("LLLL yyyy"), british());
}

QString chooseDateLabel(const QDateTime &selectedDay)
{
    return text("Choose date, %1").arg(formatDate(selectedDay, QStringLiteral("EEEE d MMMM"), british()));
}

QString clockText(const QDateTime &time)
{
    // A locale of its own, so the 24-hour digits stay the same if the language of the dates is
    // ever changed.
    return formatDate(time, QStringLiteral("HH:mm"), QLocale(QStringLiteral("en_US_POSIX")));
}

QString lectureTimeText(const ScheduleEventDTO &event)
{
    // The day is written once, from the start; an end after midnight would show only its clock
    // time.
    return formatDate(event.start, QStringLiteral("EEEE d MMMM"), british()) + QStringLiteral(", ")
        + clockText(event.start) + QChar(0x2013) + clockText(event.end) + QStringLiteral(" · ")
        + event.durationText();
}

} // namespace qvn::timetable
