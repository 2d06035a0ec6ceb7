// SPDX-License-Identifier: MIT
#include "sharing/stats/weekbars.h"

#include "sharing/stats/campushourstext.h"

#include <algorithm>
#include <cmath>

namespace qvn::weekbars {

namespace {

// NaN already fails the comparison with 0; the finite check is what keeps infinity out.
bool hasHours(const PresenceStats::DayHours &day)
{
    return std::isfinite(day.hours) && day.hours > 0;
}

} // namespace

double scale(const QList<PresenceStats::DayHours> &days)
{
    // Starting at 1 also keeps the result above zero for an empty week, so height can divide by
    // it.
    double most = 1;
    for (const PresenceStats::DayHours &day : days) {
        if (std::isfinite(day.hours))
            most = std::max(most, day.hours);
    }
    return most;
}

double height(double hours, double scale, bool grown)
{
    // Written as !(scale > 0) so that a NaN scale is caught along with zero and negative ones.
    if (!grown || !std::isfinite(hours) || !(scale > 0))
        return kStub;
    // With a scale of 6, 3 h give 3 / 6 * 72 = 36 points, while 0.2 h would give 2.4 and are
    // raised to the stub of 4.
    return std::clamp(hours / scale * kFullHeight, kStub, kFullHeight);
}

int pickedIndex(const QList<PresenceStats::DayHours> &days, const QDateTime &picked)
{
    // Nothing picked arrives as an invalid date-time, which must not match a day that is invalid
    // too.
    if (!picked.isValid())
        return -1;
    for (qsizetype index = 0; index < days.size(); ++index) {
        if (days.at(index).day == picked)
            return int(index);
    }
    return -1;
}

QString readout(const PresenceStats::DayHours &day)
{
    return QStringLiteral("%1 \u00B7 %2").arg(day.label, formatHours(day.hours));
}

QString columnLabel(const PresenceStats::DayHours &day)
{
    return QStringLiteral("%1: %2").arg(day.label, formatHours(day.hours));
}

QVariantMap dayRow(const PresenceStats::DayHours &day)
{
    // The finite check has to come first: std::max(NaN, 0.0) returns NaN.
    const double hours = std::isfinite(day.hours) ? std::max(day.hours, 0.0) : 0.0;
    return { { QStringLiteral("key"), day.day.date().toString(Qt::ISODate) },
        { QStringLiteral("label"), day.label }, { QStringLiteral("shortLabel"), day.label.left(2) },
        { QStringLiteral("hours"), hours }, { QStringLiteral("hasHours"), hours > 0 },
        { QStringLiteral("readout"), readout(day) }, { QStringLiteral("a11yLabel"), columnLabel(day) } };
}

QString streakText(int streakDays)
{
    if (streakDays == 1)
        return QStringLiteral("1 campus day in a row");
    return QStringLiteral("%1 campus days in a row").arg(std::max(streakDays, 0));
}

QString streakA11yValue(const QList<PresenceStats::DayHours> &days)
{
    // Uses the same test as the bars' "hasHours", so the spoken count matches the bars shown.
    const auto count = std::count_if(days.cbegin(), days.cend(), hasHours);
    return QStringLiteral("%1 of 7 days on campus this week").arg(count);
}

} // namespace qvn::weekbars
