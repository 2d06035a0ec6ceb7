// SPDX-License-Identifier: MIT
#include "food/engine/canteenmenudays.h"

#include <QCoreApplication>

namespace qvn {

namespace {

// Works out which dates a canteen menu offers, the label of each date's chip and a dish's diet
// pill, with the user-visible words translated in one shared context.
QString trCanteenMenuDays(const char *text)
{
    return QCoreApplication::translate("CanteenMenuDays", text);
}

constexpr int kMenuDays = 5;

} // namespace

QList<QDate> canteenMenuDays(QDate today)
{
    QList<QDate> days;
    // A Saturday gives Sat, Mon, Tue, Wed, Thu. An invalid date ends the loop, leaving the list
    // empty.
    for (QDate day = today; days.size() < kMenuDays && day.isValid(); day = day.addDays(1)) {
        if (days.isEmpty() || day.dayOfWeek() < Qt::Saturday)
            days.append(day);
    }
    return days;
}

QString canteenMenuChipLabel(QDate day, QDate today, const QLocale &locale)
{
    if (day == today)
        return trCanteenMenuDays("Today");
    // On a Friday no chip gets this label, as Saturday is not offered.
    if (day == today.addDays(1))
        return trCanteenMenuDays("Tomorrow");
    return locale.toString(day, QStringLiteral("ddd d"));
}

DishDietPill dishDietPill(const DishDTO &dish)
{
    if (dish.vegan)
        return { trCanteenMenuDays("Vegan"), QStringLiteral("leaf.fill") };
    if (dish.vegetarian)
        return { trCanteenMenuDays("Vegetarian"), QStringLiteral("leaf") };
    return {};
}

} // namespace qvn
