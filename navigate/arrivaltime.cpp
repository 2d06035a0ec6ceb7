// SPDX-License-Identifier: MIT
#include "navigate/arrivaltime.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QtNumeric>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

/// 100 million days either side of 1970: far inside what the calendar's own arithmetic (time
/// zone offsets included) handles without overflowing.
constexpr qint64 kMaxMs = 8'640'000'000'000'000;

} // namespace

std::optional<QDateTime> arrivalTime(const QDateTime &now, double durationS)
{
    if (!now.isValid() || !std::isfinite(durationS))
        return std::nullopt;
    const double whole = std::trunc(durationS);
    // Checked as doubles before any conversion: converting a value outside the integer's range
    // is undefined. 2^63 is exact as a double; the largest smaller double is below it.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(whole > -kLimit && whole < kLimit))
        return std::nullopt;
    const qint64 seconds = qint64(whole);
    qint64 millis = 0;
    qint64 at = 0;
    if (qMulOverflow(seconds, qint64(1000), &millis) || qAddOverflow(now.toMSecsSinceEpoch(), millis, &at)
        || at < -kMaxMs || at > kMaxMs)
        return std::nullopt;
    QDateTime arrival = QDateTime::fromMSecsSinceEpoch(at, now.timeZone());
    if (!arrival.isValid())
        return std::nullopt;
    return arrival;
}

QString arrivalText(const QDateTime &now, double durationS, const QLocale &locale)
{
    const std::optional<QDateTime> at = arrivalTime(now, durationS);
    if (!at)
        return {};
    // Some locales' short format carries seconds (the C locale's is "HH:mm:ss"); an arrival
    // moment is hours and minutes, so the seconds field and what leads into it go.
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z']*s+(?:[^A-Za-z']*z+)?"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return QStringLiteral("Arrive at ") + locale.toString(at->time(), format);
}

} // namespace qvn
