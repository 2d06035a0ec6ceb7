// SPDX-License-Identifier: MIT
#include "core/types/serverdate.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qvn {

QTimeZone serverTimeZone()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/Zurich"));
    return zone;
}

namespace {

// date, then optionally separator + hours:minutes, optional :seconds, optional fraction,
// optional offset.
const QRegularExpression &datePattern()
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:([T ])(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    return re;
}

int offsetSeconds(QStringView zone)
{
    if (zone == u"Z")
        return 0;
    const int sign = zone.front() == u'-' ? -1 : 1;
    const QString digits = zone.sliced(1).toString().remove(u':');
    return sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
}

/// The instant of a wall-clock time in the server zone. Qt leaves a time inside the spring
/// gap invalid and picks the later instant of a repeated autumn time; the server means the
/// time shifted forward by the gap, and the first (summer time) instant.
QDateTime serverLocalTime(const QDate &date, const QTime &time)
{
    const QTimeZone zone = serverTimeZone();
    const qint64 wallAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const auto offsetAt = [&](qint64 msecs) {
        return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC))) * 1000;
    };
    constexpr qint64 day = 86'400'000;
    const qint64 offsetBefore = offsetAt(wallAsUtc - day);
    const qint64 offsetAfter = offsetAt(wallAsUtc + day);
    const qint64 first = wallAsUtc - offsetBefore;
    const qint64 second = wallAsUtc - offsetAfter;
    const bool firstFits = offsetAt(first) == offsetBefore;
    const bool secondFits = offsetAt(second) == offsetAfter;
    qint64 instant = first; // in the gap: the offset from before it moves the time forward
    if (firstFits && secondFits)
        instant = std::min(first, second);
    else if (secondFits)
        instant = second;
    return QDateTime::fromMSecsSinceEpoch(instant, zone);
}

} // namespace

std::optional<QDateTime> parseServerDate(QStringView text)
{
    const auto match = datePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(
        match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    const bool hasTime = match.hasCaptured(4);
    const QStringView separator = match.capturedView(4);
    const bool hasSeconds = match.hasCaptured(7);
    const bool hasFraction = match.hasCaptured(8);
    const bool hasZone = match.hasCaptured(9);

    // The forms the server uses; anything else (a zone without a time, " HH:mm") is refused.
    if (hasZone && (!hasTime || separator != u"T" || !hasSeconds))
        return std::nullopt;
    if (!hasZone && hasTime && separator == u" " && (!hasSeconds || hasFraction))
        return std::nullopt;

    QTime time(0, 0);
    if (hasTime) {
        int msec = 0;
        if (hasFraction)
            msec = match.captured(8).left(3).leftJustified(3, u'0').toInt();
        time = QTime(match.capturedView(5).toInt(), match.capturedView(6).toInt(),
            hasSeconds ? match.capturedView(7).toInt() : 0, msec);
        if (!time.isValid())
            return std::nullopt;
    }
    if (hasZone)
        return QDateTime(date, time, QTimeZone(offsetSeconds(match.capturedView(9))));
    return serverLocalTime(date, time);
}

std::optional<QDateTime> dateFromEpochNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double seconds = value > 1e12 ? value / 1000.0 : value;
    // Year ±100000 or so is beyond anything a server means; refuse rather than overflow.
    if (std::fabs(seconds) > 3.0e12)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QString dayString(const QDateTime &date)
{
    return date.toTimeZone(serverTimeZone()).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString iso8601String(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

} // namespace qvn
