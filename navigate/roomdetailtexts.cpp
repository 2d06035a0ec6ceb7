// SPDX-License-Identifier: MIT
#include "navigate/roomdetailtexts.h"

#include "core/types/serverdate.h"
#include "navigate/navtexts.h"
#include "navigate/studywindow.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace qvn {

namespace {

// Turns raw room facts into the pill and short texts of a room's details. Each function takes one
// value, checks it and answers with nothing, or for the pill with a neutral look, when the value
// can't be used. The functions share no state and can be called in any order; the clock and seat
// wording comes from helpers used elsewhere too.
QString trRoomDetailTexts(const char *text)
{
    return QCoreApplication::translate("RoomDetailTexts", text);
}

} // namespace

DetailPill occupancyBandPill(const std::optional<QString> &band)
{
    // An absent band compares unequal to every word, so it falls through to the last return
    // without a check of its own.
    if (band == QStringLiteral("empty"))
        return { trRoomDetailTexts("Empty"), QStringLiteral("green"),
            QStringLiteral("checkmark.circle.fill") };
    if (band == QStringLiteral("quiet"))
        return { trRoomDetailTexts("Quiet"), QStringLiteral("green"), QStringLiteral("leaf.fill") };
    if (band == QStringLiteral("busy"))
        return { trRoomDetailTexts("Busy"), QStringLiteral("amber"), QStringLiteral("person.2.fill") };
    if (band == QStringLiteral("full"))
        return { trRoomDetailTexts("Full"), QStringLiteral("red"), QStringLiteral("person.3.fill") };
    return { trRoomDetailTexts("Occupancy unknown"), QStringLiteral("neutral"), QStringLiteral("person.3") };
}

std::optional<QString> freeUntilText(const std::optional<QString> &freeUntil)
{
    if (!freeUntil)
        return std::nullopt;
    const auto date = parseServerDate(*freeUntil);
    if (!date)
        return std::nullopt;
    return trRoomDetailTexts("Free until %1").arg(campusClockText(*date));
}

std::optional<QDateTime> strictInternetDateTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    // The pattern settles the shape, since Qt's ISO parser also takes looser forms such as a time
    // without a zone. It doesn't check ranges: month 13 passes here and fails in the parser.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QString> seatsText(std::optional<qint64> seats)
{
    return formatSeats(seats);
}

std::optional<QString> areaText(std::optional<double> areaM2)
{
    // The limits also keep the cast to an integer in range. An area of 0 is still written, and
    // 48.9 becomes 48.
    if (!areaM2 || !std::isfinite(*areaM2) || *areaM2 < 0 || *areaM2 >= 1e9)
        return std::nullopt;
    return trRoomDetailTexts("%1 m²").arg(QLocale().toString(qint64(std::trunc(*areaM2))));
}

} // namespace qvn
