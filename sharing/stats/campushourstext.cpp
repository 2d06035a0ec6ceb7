// SPDX-License-Identifier: MIT
#include "sharing/stats/campushourstext.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Beyond a million years nobody reads the figure; the cap keeps the integer maths defined.
constexpr double kMaxMinutes = 1e12;

// Non-finite hours become 0 before the clamp, because a clamp lets NaN through and turning NaN
// into an integer is undefined. 1.995 h is 119.7 min and gives 120.
qint64 wholeMinutes(double hours)
{
    const double minutes = std::isfinite(hours) ? std::clamp(hours * 60, 0.0, kMaxMinutes) : 0.0;
    return qint64(std::round(minutes));
}

QString hoursAndMinutes(qint64 total)
{
    const qint64 whole = total / 60;
    const qint64 rest = total % 60;
    if (rest == 0)
        return QStringLiteral("%1 h").arg(whole);
    return QStringLiteral("%1 h %2 min").arg(whole).arg(rest);
}

} // namespace

QString formatHours(double hours)
{
    // Written as a negation so that NaN, which compares false with everything, ends here too.
    if (!(hours > 0))
        return QStringLiteral("0 h");
    const qint64 total = wholeMinutes(hours);
    // Tested after rounding: 0.9999 h is 59.994 min, rounds to 60 and so reads "1 h", not "60
    // min".
    if (total < 60)
        return QStringLiteral("%1 min").arg(total);
    return hoursAndMinutes(total);
}

QString formatCampusHours(double hours)
{
    const qint64 total = wholeMinutes(hours);
    if (total < 60)
        return QStringLiteral("%1 min").arg(std::max<qint64>(total, 1));
    // At least 60 here, so the hour part is never 0.
    return hoursAndMinutes(total);
}

} // namespace qvn
