// SPDX-License-Identifier: MIT
#include "navigate/navtexts.h"

#include <cmath>

namespace qvn {

namespace {

// Beyond this no walking value makes sense, and rounding it to an integer could overflow.
constexpr double kLargest = 1e9;

bool usable(double value)
{
    return std::isfinite(value) && value < kLargest;
}

} // namespace

QString formatDistance(std::optional<double> metres)
{
    if (!metres || !usable(*metres))
        return {};
    const double m = std::max(0.0, *metres);
    if (m < 1000) {
        const long long steps = std::llround(m / 5);
        return QString::number(steps * 5) + QStringLiteral(" m");
    }
    return QString::asprintf("%.1f km", m / 1000);
}

QString formatDuration(double seconds)
{
    if (!usable(seconds))
        return {};
    long long minutes = std::llround(std::max(0.0, seconds) / 60);
    if (minutes < 1)
        minutes = 1;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    return QString::number(minutes / 60) + QStringLiteral(" h ") + QString::number(minutes % 60)
        + QStringLiteral(" min");
}

} // namespace qvn
