// SPDX-License-Identifier: MIT
#include "profile/stats/engine/ringmetric.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Builds the two rings of the activity chart from a week's presence figures. metrics calls
// hoursRing and streakRing, which first bring the raw figure into range and then derive the value
// and the texts from that same cleaned number, so they cannot disagree. The goals below feed both
// the ring's scale and its wording.
constexpr double kHoursGoal = 30;
constexpr int kStreakGoal = 5;
// A week has 168 hours; anything far beyond is a broken figure, capped so the percentage
// stays an ordinary integer.
constexpr double kMaxHours = 1e6;

double usableHours(double hours)
{
    return std::isfinite(hours) ? std::clamp(hours, 0.0, kMaxHours) : 0.0;
}

QString oneDecimal(double value)
{
    // QString::number writes a dot whatever the locale, so the figures look the same in every
    // language.
    return QString::number(value, 'f', 1);
}

// Brings its own leading separator, so the caller can append it as it is; without a valid day it
// is empty and no stray dot remains.
QString longestDayPart(const std::optional<PresenceStats::LongestDay> &longest, const QLocale &locale)
{
    if (!longest || !longest->day.isValid())
        return {};
    const QString weekday = locale.dayName(longest->day.date().dayOfWeek(), QLocale::LongFormat);
    return QStringLiteral(" \u00B7 longest day %1, %2 h")
        .arg(weekday, oneDecimal(usableHours(longest->hours)));
}

RingMetric hoursRing(const PresenceStats &stats, const QLocale &locale)
{
    const double hours = usableHours(stats.weekHours);
    // 12.34 hours give 41.13, shown as 41; the cap on the hours limits this to 3333333.
    const auto percent = qint64(std::round(hours / kHoursGoal * 100));
    RingMetric ring;
    ring.kind = RingMetric::Kind::hours;
    ring.title = QStringLiteral("Hours on campus");
    // Keeps the unrounded hours; only the texts are cut to one decimal.
    ring.value = hours;
    ring.goal = kHoursGoal;
    ring.decimals = 1;
    ring.suffix = QStringLiteral(" / %1 h on campus").arg(kHoursGoal);
    ring.a11yValue = QStringLiteral("%1 of %2 hours").arg(oneDecimal(hours)).arg(kHoursGoal);
    // The percent sign before "of" is followed by a space, so arg does not take it for a place
    // marker.
    ring.detail = QStringLiteral("%1 % of your %2 h week").arg(percent).arg(kHoursGoal)
        + longestDayPart(stats.longestDay, locale);
    return ring;
}

RingMetric streakRing(const PresenceStats &stats)
{
    // A negative streak counts as 0, which keeps the remaining days below at 5 or fewer.
    const int days = std::max(stats.streakDays, 0);
    RingMetric ring;
    ring.kind = RingMetric::Kind::streak;
    ring.title = QStringLiteral("Campus streak");
    ring.value = days;
    ring.goal = kStreakGoal;
    ring.decimals = 0;
    ring.suffix = QStringLiteral("-day streak \u00B7 goal %1").arg(kStreakGoal);
    ring.a11yValue = QStringLiteral("%1 days, goal %2 days").arg(days).arg(kStreakGoal);
    // At 3 days the text asks for 2 more; at exactly 5 it switches and reports 0 into the second
    // lap.
    ring.detail = days < kStreakGoal
        ? QStringLiteral("%1 more campus days to reach %2 in a row").arg(kStreakGoal - days).arg(kStreakGoal)
        : QStringLiteral("%1 campus days in a row reached \u00B7 %2 into the second lap")
              .arg(kStreakGoal)
              .arg(days - kStreakGoal);
    return ring;
}

} // namespace

QList<RingMetric> RingMetric::metrics(const PresenceStats &stats, const QLocale &locale)
{
    return { hoursRing(stats, locale), streakRing(stats) };
}

} // namespace qvn
