// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

namespace qvn {

/// The days a canteen's menu offers, in the user's calendar: `today` (whatever its weekday),
/// then the next weekdays, five days in all.
[[nodiscard]] QList<QDate> canteenMenuDays(QDate today);

/// A day chip's label: "Today", "Tomorrow", else the short weekday and the day of month in
/// `locale` ("Wed 12" in English).
[[nodiscard]] QString canteenMenuChipLabel(QDate day, QDate today, const QLocale &locale);

/// A dish's diet pill: "Vegan" (symbol "leaf.fill") before "Vegetarian" (symbol "leaf"), as a
/// vegan dish is vegetarian too; both empty for any other dish.
struct DishDietPill
{
    QString text;
    QString symbol;
    friend bool operator==(const DishDietPill &, const DishDietPill &) = default;
};
[[nodiscard]] DishDietPill dishDietPill(const DishDTO &dish);

} // namespace qvn
