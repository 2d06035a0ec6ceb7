// SPDX-License-Identifier: MIT
#include "timetable/engine/timetablecalendar.h"

#include "core/types/serverdate.h"

#include <cmath>

namespace qvn::timetable {

// Does all day and week reckoning in one time zone. An instant is first turned into its calendar
// date there, the arithmetic is done on that date, and dayStart or atSameTime turns the result
// back into an instant. Where that fails, the functions that move or round a date fall back to a
// usable value instead of returning an invalid one. The zone, built on first use, is the only
// shared state. Formatting goes through the same zone after qtDatePattern has translated the
// pattern.
QTimeZone timetableTimeZone()
{
    // A function-local static: created once, safely against concurrent first use.
    static const QTimeZone zone = [] {
        const QTimeZone campus = serverTimeZone();
        return campus.isValid() ? campus : QTimeZone::systemTimeZone();
    }();
    return zone;
}

QDateTime inTimetableZone(const QDateTime &date)
{
    return date.toTimeZone(timetableTimeZone());
}

QDate timetableDate(const QDateTime &date)
{
    return inTimetableZone(date).date();
}

namespace {

// An invalid day gives an invalid result, which the callers test for before using it.
QDateTime dayStart(const QDate &day)
{
    return day.startOfDay(timetableTimeZone());
}

/// The wall-clock time on another day; nothing when it cannot be formed.
QDateTime atSameTime(const QDateTime &date, int days)
{
    // The conversion must come before the day step, since near midnight the instant may fall on
    // another date in its own zone. Keeping the wall time means that 08:00 plus one day over the
    // spring change is 08:00 again, 23 hours later.
    const QDateTime local = inTimetableZone(date);
    const QDate day = local.date().addDays(days);
    if (!day.isValid())
        return {};
    QDateTime moved(day, local.time(), timetableTimeZone());
    return moved.isValid() ? moved : QDateTime {};
}

} // namespace

QDateTime startOfDay(const QDateTime &date)
{
    const QDateTime start = dayStart(timetableDate(date));
    return start.isValid() ? start : date;
}

QDateTime startOfWeek(const QDateTime &date)
{
    const QDate day = timetableDate(date);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Monday steps back 0 days and Sunday 6.
    const QDateTime start = dayStart(day.addDays(-(day.dayOfWeek() - 1)));
    return start.isValid() ? start : startOfDay(date);
}

QDateTime addingWeeks(int weeks, const QDateTime &date)
{
    const QDateTime moved = atSameTime(date, weeks * 7);
    return moved.isValid() ? moved : date;
}

QDateTime addingDays(int days, const QDateTime &date)
{
    const QDateTime moved = atSameTime(date, days);
    return moved.isValid() ? moved : date;
}

int weeksBetween(const QDateTime &a, const QDateTime &b)
{
    const QDate wa = timetableDate(startOfWeek(a));
    const QDate wb = timetableDate(startOfWeek(b));
    if (!wa.isValid() || !wb.isValid())
        return 0;
    // Two Mondays are a multiple of 7 days apart, so a Sunday and the next day give 7 / 7 = 1.
    // Rounding matters only if startOfWeek had to fall back to another day.
    return int(std::lround(double(wa.daysTo(wb)) / 7.0));
}

int daysBetween(const QDateTime &a, const QDateTime &b)
{
    const QDate da = timetableDate(a);
    const QDate db = timetableDate(b);
    // Dates are compared, not hours: 23:59 and 00:01 two minutes later give 1. An invalid date
    // gives 0, the same as equal days.
    return da.isValid() && db.isValid() ? int(da.daysTo(db)) : 0;
}

QList<QDateTime> weekDays(const QDateTime &weekStart)
{
    QList<QDateTime> days;
    // The start is not moved to a Monday: a Wednesday passed in would give Wednesday to Sunday.
    const QDate monday = timetableDate(weekStart);
    for (int i = 0; i < 5; ++i) {
        const QDateTime day = dayStart(monday.addDays(i));
        // A day that cannot be formed is skipped, so the list may hold fewer than five and an
        // index is then not a weekday.
        if (day.isValid())
            days.append(day);
    }
    return days;
}

bool isSameDay(const QDateTime &a, const QDateTime &b)
{
    return timetableDate(a) == timetableDate(b);
}

bool isWeekend(const QDateTime &date)
{
    // An invalid date has weekday 0 and so does not count as weekend.
    return timetableDate(date).dayOfWeek() >= Qt::Saturday;
}

// Walks the pattern once, copying quoted text and translating each run of equal letters as one
// field: "EEEE, d LLL" becomes "dddd, d MMM".
QString qtDatePattern(const QString &pattern)
{
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // A quoted literal carries over as it is ('' is a quote in both syntaxes).
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            out += pattern.mid(i, stop - i);
            // An unclosed quote is closed at the end, so the rest of the pattern stays literal.
            if (end < 0)
                out += u'\'';
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        const QString letters = pattern.mid(i, run);
        i += run;
        if (!c.isLetter()) {
            out += letters;
            continue;
        }
        switch (c.unicode()) {
        case 'E':
            out += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'd':
            out += run >= 2 ? QStringLiteral("dd") : QStringLiteral("d");
            break;
        case 'M':
        case 'L':
            out += run >= 4 ? QStringLiteral("MMMM")
                : run == 3  ? QStringLiteral("MMM")
                : run == 2  ? QStringLiteral("MM")
                            : QStringLiteral("M");
            break;
        case 'y':
            // Only "yy" gives two digits; "y" and "yyy" become the full year.
            out += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'H':
        case 'h':
        case 'm':
        case 's':
            // Runs longer than two are cut, as Qt's time fields have one or two letters.
            out += letters.left(2);
            break;
        default:
            // A letter this calendar does not use: kept as literal text, never a Qt field.
            out += u'\'' + letters + u'\'';
            break;
        }
    }
    return out;
}

QString formatDate(const QDateTime &date, const QString &pattern, const QLocale &locale)
{
    return locale.toString(inTimetableZone(date), qtDatePattern(pattern));
}

} // namespace qvn::timetable
