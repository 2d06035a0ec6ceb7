// SPDX-License-Identifier: MIT
#include "navigate/navtexts.h"

#include "core/types/englishtexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// Beyond this no walking value makes sense, and rounding it to an integer could overflow.
constexpr double kLargest = 1e9;
constexpr long long kMetresPerKilometre = 1000;

bool usableNumber(double value)
{
    return std::isfinite(value) && value < kLargest;
}

QString trNavTexts(const char *text)
{
    return QCoreApplication::translate("NavTexts", text);
}

} // namespace

QString formatDistance(std::optional<double> metres)
{
    if (!metres || !usableNumber(*metres))
        return {};
    const double m = std::max(0.0, *metres);
    // Rounded first, the unit chosen after: what rounds up to 1000 m is a kilometre.
    const long long rounded = std::llround(m / 5) * 5;
    const QLocale locale;
    if (rounded < kMetresPerKilometre)
        return trNavTexts("%1 m").arg(locale.toString(rounded));
    const double tenths = double(std::llround(m / 100)); // kilometres × 10
    return trNavTexts("%1 km").arg(locale.toString(tenths / 10, 'f', 1));
}

QString formatDuration(double seconds)
{
    if (!usableNumber(seconds))
        return {};
    long long minutes = std::llround(std::max(0.0, seconds) / 60);
    if (minutes < 1)
        minutes = 1;
    const QLocale locale;
    if (minutes < 60)
        return trNavTexts("%1 min").arg(locale.toString(minutes));
    return trNavTexts("%1 h %2 min").arg(locale.toString(minutes / 60), locale.toString(minutes % 60));
}

std::optional<QString> formatSeats(std::optional<qint64> seats)
{
    if (!seats || *seats < 0 || *seats > std::numeric_limits<int>::max())
        return std::nullopt;
    return EnglishTexts::counted("NavTexts", "%Ln seat(s)", int(*seats));
}

} // namespace qvn
