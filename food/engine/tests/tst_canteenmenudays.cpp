// SPDX-License-Identifier: MIT
// The menu's five days, their chip labels, and a dish's price and diet pill.
#include "food/engine/canteenmenudays.h"
#include "food/engine/lunchresulttexts.h"

#include <QtTest>

using namespace qvn;

// Checks the menu days together with their chip labels, and the price text and diet pill of a
// dish. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for
// each row, so a new case is a new row there.
class TestCanteenMenuDays : public QObject
{
    Q_OBJECT
private slots:
    void days_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("labels");
        // 2026-12-17 is a Thursday.
        QTest::newRow("Thursday") << QDate(2026, 12, 17)
                                  << QStringList { "Today", "Tomorrow", "Mon 21", "Tue 22", "Wed 23" };
        // Monday is the next menu day but three days off, so it gets its weekday and not
        // "Tomorrow".
        QTest::newRow("Friday") << QDate(2026, 12, 18)
                                << QStringList { "Today", "Mon 21", "Tue 22", "Wed 23", "Thu 24" };
        QTest::newRow("Saturday") << QDate(2026, 12, 19)
                                  << QStringList { "Today", "Mon 21", "Tue 22", "Wed 23", "Thu 24" };
        // Here the next menu day really is the following date, so Monday 21 appears as "Tomorrow".
        QTest::newRow("Sunday") << QDate(2026, 12, 20)
                                << QStringList { "Today", "Tomorrow", "Tue 22", "Wed 23", "Thu 24" };
        // 31 December 2026 is a Thursday: "Tomorrow" is Friday 1 January, and Monday 4 follows the
        // weekend.
        QTest::newRow("over the year's end")
            << QDate(2026, 12, 31) << QStringList { "Today", "Tomorrow", "Mon 4", "Tue 5", "Wed 6" };
    }
    void days()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, labels);
        // A fixed locale keeps the expected weekday names independent of the machine that runs the
        // test.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QStringList shown;
        for (const QDate day : canteenMenuDays(today))
            shown << canteenMenuChipLabel(day, today, english);
        // Comparing whole lists also checks the number of days and their order.
        QCOMPARE(shown, labels);
    }

    void labelInTheUsersLocale()
    {
        const QDate thursday(2026, 12, 17);
        // Five days after Thursday 17 is Tuesday 22.
        QCOMPARE(canteenMenuChipLabel(
                     thursday.addDays(5), thursday, QLocale(QLocale::German, QLocale::Switzerland)),
            QStringLiteral("Di. 22"));
    }

    void dish_data()
    {
        QTest::addColumn<double>("price"); // negative: none
        QTest::addColumn<bool>("vegetarian");
        QTest::addColumn<bool>("vegan");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("diet");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("two decimals") << 6.5 << true << false << "CHF 6.50"
                                      << "Vegetarian"
                                      << "leaf";
        // With both flags set, the vegan pill has to win.
        QTest::newRow("vegan and vegetarian") << 7.0 << true << true << "CHF 7.00"
                                              << "Vegan"
                                              << "leaf.fill";
        QTest::newRow("neither, no price") << -1.0 << false << false << ""
                                           << ""
                                           << "";
        // The price is present but infinite, which reaches the finite check in lunchPriceText; the
        // row before covers the absent price.
        QTest::newRow("price not finite") << qInf() << false << false << ""
                                          << ""
                                          << "";
    }
    void dish()
    {
        QFETCH(double, price);
        QFETCH(bool, vegetarian);
        QFETCH(bool, vegan);
        QFETCH(QString, priceText);
        DishDTO dish;
        if (price >= 0)
            dish.priceStudentChf = price;
        dish.vegetarian = vegetarian;
        dish.vegan = vegan;
        QCOMPARE(lunchPriceText(dish.priceStudentChf), priceText);
        // QTEST compares with the named column of the current row, so these two need no QFETCH.
        QTEST(dishDietPill(dish).text, "diet");
        QTEST(dishDietPill(dish).symbol, "symbol");
    }
};

QTEST_GUILESS_MAIN(TestCanteenMenuDays)
#include "tst_canteenmenudays.moc"
