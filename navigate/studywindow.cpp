// SPDX-License-Identifier: MIT
#include "navigate/studywindow.h"

#include "core/types/serverdate.h"

#include <QStringList>
#include <cmath>

namespace qvn {

namespace {

// Works out how long a study place stays usable and words it as a label. studyFreeLabel asks
// studyFreeWindow, which sends bookable rooms to bookableWindow, where real instants are compared,
// and others to openWindow, where minutes of the campus day are compared. A window without minutes
// and end time means the rest of the day, which is distinct from having no window.
constexpr int kMinutesPerDay = 1440;

/// An ISO 8601 date-time with an offset, with or without fractional seconds.
std::optional<QDateTime> parseInstant(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Qt reads a text without an offset as the device's local time, so it would mean different
    // moments on different devices.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt; // no offset: not an instant
    return parsed;
}

std::optional<StudyFreeWindow> bookableWindow(const OccupancyDTO &occupancy, const QDateTime &now)
{
    if (occupancy.bookedNow.value_or(false) || !occupancy.freeUntil)
        return std::nullopt;
    const auto end = parseInstant(*occupancy.freeUntil);
    if (!end || *end <= now)
        return std::nullopt;
    const QTimeZone zone = serverTimeZone();
    // Built from the campus date rather than by adding 24 hours, because a day on which the clocks
    // change lasts 23 or 25 hours.
    const QDateTime nextMidnight(now.toTimeZone(zone).date().addDays(1), QTime(0, 0), zone);
    if (*end >= nextMidnight)
        return StudyFreeWindow { std::nullopt, std::nullopt, StudyFreeWindow::Kind::free };
    // Division drops the started minute: 119 seconds count as 1, and 59 seconds as 0, which gives
    // no window.
    const qint64 minutes = now.secsTo(*end) / 60;
    if (minutes < 1)
        return std::nullopt;
    return StudyFreeWindow { int(minutes), campusClockText(*end), StudyFreeWindow::Kind::free };
}

std::optional<StudyFreeWindow> openWindow(const OccupancyDTO &occupancy, const QDateTime &now)
{
    // The size test guards the access to the second entry below.
    if (!occupancy.openNow.value_or(false) || !occupancy.hoursToday || occupancy.hoursToday->size() != 2)
        return std::nullopt;
    const QString closingText = occupancy.hoursToday->at(1);
    const auto closing = minutesOfDayFromHHMM(closingText, true);
    if (!closing)
        return std::nullopt;
    // A closing at "18:00" is 1080; at 17:15 the clock gives 1035, which leaves 45. At or after
    // closing the result is below 1.
    const int remaining = *closing - minutesOfDayNow(now);
    if (remaining < 1)
        return std::nullopt;
    if (*closing >= kMinutesPerDay)
        return StudyFreeWindow { std::nullopt, std::nullopt, StudyFreeWindow::Kind::open };
    return StudyFreeWindow { remaining, closingText, StudyFreeWindow::Kind::open };
}

/// A decimal integer with an optional sign and nothing else.
std::optional<int> readInteger(const QString &text)
{
    // Six characters at most keep hours times 60 far inside the range of int.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<StudyFreeWindow> studyFreeWindow(
    const std::optional<OccupancyDTO> &occupancy, const QDateTime &now)
{
    if (!occupancy || !now.isValid())
        return std::nullopt;
    // The choice is final: a bookable room without a free window does not fall back to its opening
    // hours.
    if (occupancy->bookable.value_or(false))
        return bookableWindow(*occupancy, now);
    return openWindow(*occupancy, now);
}

std::optional<QString> studyFreeLabel(const std::optional<OccupancyDTO> &occupancy, const QDateTime &now)
{
    const auto window = studyFreeWindow(occupancy, now);
    if (!window)
        return std::nullopt;
    const QString word
        = window->kind == StudyFreeWindow::Kind::open ? QStringLiteral("Open") : QStringLiteral("Free");
    if (window->until)
        return word + QStringLiteral(" until ") + *window->until;
    return word + QStringLiteral(" for the rest of the day");
}

std::optional<int> minutesOfDayFromHHMM(const QString &text, bool closingTime)
{
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const auto hours = readInteger(pieces.at(0));
    // Only two characters are read and later pieces are ignored, so "9:05" and "9:05:30" both give
    // 545.
    const auto minutes = readInteger(pieces.at(1).left(2));
    if (!hours || !minutes)
        return std::nullopt;
    const int result = *hours * 60 + *minutes;
    // Midnight as a closing time has to be the end of the day; as 0 it would lie before every
    // current minute.
    return closingTime && result == 0 ? kMinutesPerDay : result;
}

QString campusClockText(const QDateTime &moment)
{
    return moment.toTimeZone(serverTimeZone()).toString(QStringLiteral("HH:mm"));
}

int minutesOfDayNow(const QDateTime &moment)
{
    const QTime time = moment.toTimeZone(serverTimeZone()).time();
    // Seconds are dropped, so 17:15:59 still counts as 1035.
    return time.hour() * 60 + time.minute();
}

} // namespace qvn
