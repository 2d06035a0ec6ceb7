// SPDX-License-Identifier: MIT
#include "food/lunchdaylabel.h"

#include "core/types/serverdate.h"

#include <cmath>

namespace qvn {

namespace {

/// "d MMM" as the locale orders it: the month first when its short date puts the month
/// before the day (en_US "Dec 13"), else the day first, with the locale's point after the day
/// where its dates have one (de "13. Dez.").
QString dayAndMonth(const QDate &date, const QLocale &locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'M');
    const QString monthName = locale.monthName(date.month(), QLocale::ShortFormat);
    if (month >= 0 && day >= 0 && month < day)
        return monthName + u' ' + QString::number(date.day());
    const bool pointAfterDay = day >= 0 && pattern.mid(day).section(u'd', -1).startsWith(u'.');
    return QString::number(date.day()) + (pointAfterDay ? QStringLiteral(". ") : QStringLiteral(" "))
        + monthName;
}

} // namespace

std::optional<QString> lunchDayLabel(
    const FoodLunchDTO &lunch, double nowSeconds, const QTimeZone &zone, const QLocale &locale)
{
    if (!lunch.date)
        return std::nullopt;
    const auto when = parseServerDate(*lunch.date);
    if (!when || !std::isfinite(nowSeconds))
        return std::nullopt;
    // A day without a time names that calendar day wherever the device is; read as the
    // instant of its midnight in Zurich it would fall on the day before west of Zurich.
    const QDate calendarDay
        = lunch.date->size() == 10 ? QDate::fromString(*lunch.date, QStringLiteral("yyyy-MM-dd")) : QDate();
    const QDate day = calendarDay.isValid() ? calendarDay : when->toTimeZone(zone).date();
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(nowSeconds * 1000.0)), zone).date();
    if (!day.isValid() || !today.isValid())
        return std::nullopt;
    const qint64 back = day.daysTo(today);
    if (back == 0)
        return QStringLiteral("today");
    if (back == 1)
        return QStringLiteral("yesterday");
    if (back >= 0 && back <= 6)
        return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
    return dayAndMonth(day, locale);
}

} // namespace qvn
