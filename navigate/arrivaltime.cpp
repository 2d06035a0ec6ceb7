// SPDX-License-Identifier: MIT
#include "navigate/arrivaltime.h"

#include <QLocale>
#include <cmath>

namespace qvn {

namespace {

// Ten thousand years of seconds: far beyond any walk, and far inside both the 64-bit range the
// conversion needs and the calendar's own.
constexpr double kMaxSeconds = 3.2e11;

} // namespace

std::optional<QDateTime> arrivalTime(const QDateTime &now, double remainingS)
{
    if (!now.isValid() || !std::isfinite(remainingS) || std::abs(remainingS) > kMaxSeconds)
        return std::nullopt;
    const auto whole = static_cast<qint64>(std::trunc(remainingS));
    const QDateTime at = now.addSecs(whole);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QString arrivalTimeText(const QDateTime &now, double remainingS)
{
    const std::optional<QDateTime> at = arrivalTime(now, remainingS);
    if (!at)
        return {};
    return QStringLiteral("Arrive at ") + QLocale().toString(at->time(), QLocale::ShortFormat);
}

} // namespace qvn
