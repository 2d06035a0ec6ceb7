// SPDX-License-Identifier: MIT
#include "guidance/guidetext.h"

#include <QRegularExpression>
#include <cmath>

namespace qvn {

QString GuideText::maneuver(const QString &text)
{
    static const QRegularExpression trailingDistance(QStringLiteral(",\\s*\\d+\\s*m$"));
    const QRegularExpressionMatch match = trailingDistance.match(text);
    return match.hasMatch() ? text.left(match.capturedStart()) : text;
}

QString GuideText::distance(double metres)
{
    if (metres < 3)
        return QStringLiteral("now");
    if (metres < 100) {
        long n = 5 * std::lround(metres / 5); // std::lround rounds halves away from zero
        if (n < 6)
            n = 5;
        return QString::number(n) + QStringLiteral(" m");
    }
    if (metres < 1000)
        return QString::number(10 * std::lround(metres / 10)) + QStringLiteral(" m");
    // One decimal of kilometres, halves rounded away from zero like every other text here.
    return QString::number(std::round(metres / 100) / 10, 'f', 1) + QStringLiteral(" km");
}

} // namespace qvn
