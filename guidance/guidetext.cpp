// SPDX-License-Identifier: MIT
#include "guidance/guidetext.h"

#include <QCoreApplication>
#include <QLocale>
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
    const auto tr = [](const char *text) { return QCoreApplication::translate("GuideText", text); };
    if (metres < 3)
        return tr("now");
    const QLocale locale;
    if (metres < 100) {
        long n = 5 * std::lround(metres / 5); // std::lround rounds halves away from zero
        if (n < 6)
            n = 5;
        return tr("%1 m").arg(locale.toString(qint64(n)));
    }
    // Rounded first, the unit chosen after: 995 m rounds to 1000 m, which is a kilometre.
    if (metres < 1000 && std::lround(metres / 10) < 100)
        return tr("%1 m").arg(locale.toString(qint64(10 * std::lround(metres / 10))));
    if (std::isnan(metres))
        return tr("%1 km").arg(QStringLiteral("nan"));
    // One decimal of kilometres, halves rounded away from zero like every other text here.
    return tr("%1 km").arg(locale.toString(std::round(metres / 100) / 10, 'f', 1));
}

} // namespace qvn
