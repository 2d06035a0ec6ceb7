// SPDX-License-Identifier: MIT
#include "navigate/roomdetailtexts.h"

#include "core/types/serverdate.h"
#include "navigate/studywindow.h"

#include <QRegularExpression>
#include <cmath>

namespace qvn {

DetailPill occupancyBandPill(const std::optional<QString> &band)
{
    if (band == QStringLiteral("empty"))
        return { QStringLiteral("Empty"), QStringLiteral("green"), QStringLiteral("checkmark.circle.fill") };
    if (band == QStringLiteral("quiet"))
        return { QStringLiteral("Quiet"), QStringLiteral("green"), QStringLiteral("leaf.fill") };
    if (band == QStringLiteral("busy"))
        return { QStringLiteral("Busy"), QStringLiteral("amber"), QStringLiteral("person.2.fill") };
    if (band == QStringLiteral("full"))
        return { QStringLiteral("Full"), QStringLiteral("red"), QStringLiteral("person.3.fill") };
    return { QStringLiteral("Occupancy unknown"), QStringLiteral("neutral"), QStringLiteral("person.3") };
}

std::optional<QString> freeUntilText(const std::optional<QString> &freeUntil)
{
    if (!freeUntil)
        return std::nullopt;
    const auto date = parseServerDate(*freeUntil);
    if (!date)
        return std::nullopt;
    return QStringLiteral("Free until ") + campusClockText(*date);
}

std::optional<QDateTime> strictInternetDateTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QString> seatsText(std::optional<qint64> seats)
{
    if (!seats || *seats < 0)
        return std::nullopt;
    return QString::number(*seats) + QStringLiteral(" seats");
}

std::optional<QString> areaText(std::optional<double> areaM2)
{
    if (!areaM2 || !std::isfinite(*areaM2) || *areaM2 < 0 || *areaM2 >= 1e9)
        return std::nullopt;
    return QString::number(qint64(std::trunc(*areaM2))) + QStringLiteral(" m²");
}

} // namespace qvn
