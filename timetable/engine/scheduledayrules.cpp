// SPDX-License-Identifier: MIT
#include "timetable/engine/scheduledayrules.h"

#include "timetable/engine/timetablecalendar.h"

namespace qvn::timetable {

namespace {

using Kind = ScheduleTimeState::Kind;

const QString kAccent = QStringLiteral("accentDeep");
const QString kPrimary = QStringLiteral("textPrimary");
const QString kSecondary = QStringLiteral("textSecondary");
const QString kTertiary = QStringLiteral("textTertiary");

QLocale british()
{
    return QLocale(QStringLiteral("en_GB"));
}

bool nextWithMinutes(const ScheduleTimeState &state)
{
    return state.kind == Kind::next && state.minutesUntil.has_value();
}

} // namespace

RowStatus rowStatus(const ScheduleTimeState &state, const QString &durationText)
{
    switch (state.kind) {
    case Kind::inProgress:
        return { shortDurationText(state.minutesLeft) + QStringLiteral(" left"), kAccent,
            QStringLiteral("happening now, ") + spokenDurationText(state.minutesLeft)
                + QStringLiteral(" left"),
            state.minutesLeft };
    case Kind::next:
        if (state.minutesUntil)
            return { QStringLiteral("in ") + shortDurationText(*state.minutesUntil), kAccent,
                QStringLiteral("starts in ") + spokenDurationText(*state.minutesUntil), *state.minutesUntil };
        break;
    case Kind::past:
        return { QStringLiteral("Finished"), kTertiary, QStringLiteral("finished"), 0 };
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
    return state.kind == Kind::next ? QStringLiteral("Your next lecture. Opens details.")
                                    : QStringLiteral("Opens details.");
}

QString tileLabel(const QDateTime &day, bool isToday, bool hasEvents)
{
    QString label = formatDate(day, QStringLiteral("EEEE d MMMM"), british());
    if (isToday)
        label += QStringLiteral(", today");
    if (hasEvents)
        label += QStringLiteral(", has lectures");
    return label;
}

DayHeading dayHeading(const QDateTime &selectedDay, const QDateTime &now)
{
    if (isSameDay(selectedDay, now))
        return { QStringLiteral("Today"),
            formatDate(selectedDay, QStringLiteral("EEEE, d MMMM yyyy"), british()) };
    return { formatDate(selectedDay, QStringLiteral("EEEE"), british()),
        formatDate(selectedDay, QStringLiteral("d MMMM yyyy"), british()) };
}

EmptyDay emptyDay(const std::optional<QDateTime> &next, bool demoActive)
{
    if (next)
        return { QStringLiteral("No lectures today.\nNext: ")
                + formatDate(*next, QStringLiteral("EEEE d MMMM"), british()) + QLatin1Char('.'),
            QStringLiteral("Show next lecture day"), EmptyDayAction::showNextDay };
    if (demoActive)
        return { QStringLiteral("No lectures today."), QStringLiteral("Add courses"),
            EmptyDayAction::addCourses };
    return { QStringLiteral("Nothing in your schedule yet.\nAdd your courses from ➕ — or fill a week with "
                            "example lectures to try it out."),
        QStringLiteral("Use a demo timetable"), EmptyDayAction::useDemo };
}

QDateTime todayTarget(const QDateTime &now)
{
    const QDateTime today = startOfDay(now);
    return isWeekend(today) ? addingWeeks(1, startOfWeek(today)) : today;
}

QString monthTitle(const QDateTime &selectedDay)
{
    return formatDate(selectedDay, QStringLiteral("LLLL yyyy"), british());
}

QString chooseDateLabel(const QDateTime &selectedDay)
{
    return QStringLiteral("Choose date, ")
        + formatDate(selectedDay, QStringLiteral("EEEE d MMMM"), british());
}

QString clockText(const QDateTime &time)
{
    return formatDate(time, QStringLiteral("HH:mm"), QLocale(QStringLiteral("en_US_POSIX")));
}

QString lectureTimeText(const ScheduleEventDTO &event)
{
    return formatDate(event.start, QStringLiteral("EEEE d MMMM"), british()) + QStringLiteral(", ")
        + clockText(event.start) + QChar(0x2013) + clockText(event.end) + QStringLiteral(" · ")
        + event.durationText();
}

} // namespace qvn::timetable
