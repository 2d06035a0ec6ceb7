// SPDX-License-Identifier: MIT
// The week's bars, streak texts, the friends who stayed longest and the longest-day date.
#include "profile/stats/engine/longestdaytext.h"
#include "profile/stats/engine/rankedfriends.h"
#include "sharing/stats/weekbars.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks a week's figures by feeding hour lists, rankings and one longest day to the functions
// that turn them into bar heights, texts and ordered ids. Qt Test runs a `_data` slot before the
// test of the same name, then calls that test once per row, so column names and types must match
// the QFETCH lines. Hour lists become consecutive days from this fixed Monday, which keeps weekday
// labels and picked dates independent of the day of the run.
const QDate kMonday(2026, 12, 7);

// Entry i lands on midnight, local time, i days after kMonday. `picked` builds its dates the same
// way, so they compare equal. The list may be shorter than a week, and an empty one gives no days.
QList<PresenceStats::DayHours> weekOf(const QList<double> &hours)
{
    static const QStringList labels { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    QList<PresenceStats::DayHours> days;
    for (qsizetype i = 0; i < hours.size(); ++i)
        days.append({ QDateTime(kMonday.addDays(i), QTime(0, 0)), labels.at(i % 7), hours.at(i) });
    return days;
}

} // namespace

class TestWeekFigures : public QObject
{
    Q_OBJECT
private slots:
    void bars_data()
    {
        QTest::addColumn<QList<double>>("hours");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<double>>("heights");
        // With no hours at all the scale is still 1, and a bar of 0 h keeps the minimum height of
        // 4.
        QTest::newRow("all zero") << QList<double> { 0, 0, 0, 0, 0, 0, 0 } << 1.0
                                  << QList<double> { 4, 4, 4, 4, 4, 4, 4 };
        // The scale doesn't drop below 1, so half an hour is 0.5 / 1 × 72 = 36 and not a full bar.
        QTest::newRow("all below one: not blown up")
            << QList<double> { 0.5, 0.25, 0, 0, 0, 0, 0 } << 1.0 << QList<double> { 36, 18, 4, 4, 4, 4, 4 };
        // With a scale of 8, 2 h gives 2 / 8 × 72 = 18. 0.1 h would give 0.9 and is raised to 4.
        // The NaN neither disturbs the scale nor the heights: it counts as an empty bar.
        QTest::newRow("tallest reaches full height") << QList<double> { 8, 2, 0.1, 0, 0, 0, qQNaN() } << 8.0
                                                     << QList<double> { 72, 18, 4, 4, 4, 4, 4 };
        QTest::newRow("no days") << QList<double> {} << 1.0 << QList<double> {};
    }
    void bars()
    {
        QFETCH(QList<double>, hours);
        QFETCH(double, scale);
        QFETCH(QList<double>, heights);
        const auto days = weekOf(hours);
        QCOMPARE(weekbars::scale(days), scale);
        QList<double> grown;
        for (const auto &day : days) {
            // The last argument tells whether the bars have grown. With false a bar stands at 4
            // whatever its hours, which the next line checks.
            grown.append(weekbars::height(day.hours, scale, true));
            QCOMPARE(weekbars::height(day.hours, scale, false), 4.0);
        }
        QCOMPARE(grown, heights);
    }

    void picked()
    {
        const auto days = weekOf({ 1, 2.5, 0, 0, 0, 0, 0 });
        // The result is an index into `days`, so Tuesday is 1. An invalid date, as in the last
        // check, finds nothing and gives -1.
        QCOMPARE(weekbars::pickedIndex(days, QDateTime(kMonday.addDays(1), QTime(0, 0))), 1);
        QCOMPARE(weekbars::readout(days[1]), QStringLiteral("Tue \u00B7 2 h 30 min"));
        QCOMPARE(weekbars::columnLabel(days[2]), QStringLiteral("Wed: 0 h"));
        // A week later the picked date is no longer among the days: no readout.
        QCOMPARE(weekbars::pickedIndex(days, QDateTime(kMonday.addDays(8), QTime(0, 0))), -1);
        QCOMPARE(weekbars::pickedIndex(days, QDateTime()), -1);
    }

    void streak_data()
    {
        QTest::addColumn<int>("streak");
        QTest::addColumn<QList<double>>("hours");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("a11yValue");
        QTest::newRow("nothing") << 0 << QList<double> { 0, 0, 0, 0, 0, 0, 0 } << "0 campus days in a row"
                                 << "0 of 7 days on campus this week";
        QTest::newRow("one day") << 1 << QList<double> { 0, 0, 3, 0, 0, 0, 0 } << "1 campus day in a row"
                                 << "1 of 7 days on campus this week";
        // Half an hour is enough for a day to count. The 7 is fixed and doesn't come from the
        // length of the list, here 3.
        QTest::newRow("three, fewer entries still of 7")
            << 3 << QList<double> { 1, 0.5, 2 } << "3 campus days in a row"
            << "3 of 7 days on campus this week";
    }
    void streak()
    {
        QFETCH(int, streak);
        QFETCH(QList<double>, hours);
        QFETCH(QString, text);
        QFETCH(QString, a11yValue);
        QCOMPARE(weekbars::streakText(streak), text);
        QCOMPARE(weekbars::streakA11yValue(weekOf(hours)), a11yValue);
    }

    void ranking_data()
    {
        QTest::addColumn<QList<PresenceStats::FriendRank>>("ranking");
        QTest::addColumn<QStringList>("shown");
        const QList<PresenceStats::FriendRank> seven { { "a", 9 }, { "b", 8 }, { "c", 7 }, { "d", 6 },
            { "e", 5 }, { "f", 4 }, { "g", 3 } };
        QTest::newRow("seven friends: five places") << seven << QStringList { "a", "b", "c", "d", "e" };
        // Skipped entries leave no gap: "b" and "c" move up to places 0 and 1.
        QTest::newRow("0 h and a former friend take no place")
            << QList<PresenceStats::FriendRank> { { "a", 0 }, { "gone", 5 }, { "b", 4 }, { "c", 4 } }
            << QStringList { "b", "c" };
        QTest::newRow("equal hours keep their order")
            << QList<PresenceStats::FriendRank> { { "c", 2 }, { "a", 2 } } << QStringList { "c", "a" };
        // NaN hours are skipped just as 0 h is, even for a current friend.
        QTest::newRow("all skipped: no block") << QList<PresenceStats::FriendRank> { { "a", 0 },
            { "gone", 3 }, { "b", qQNaN() } } << QStringList {};
    }
    void ranking()
    {
        QFETCH(QList<PresenceStats::FriendRank>, ranking);
        QFETCH(QStringList, shown);
        // "gone" is missing from this set, which is what makes it a former friend in the rows.
        const QSet<QString> friends { "a", "b", "c", "d", "e", "f", "g" };
        const QList<RankedFriend> ranked = rankedFriends(ranking, friends);
        QStringList ids;
        for (qsizetype place = 0; place < ranked.size(); ++place) {
            ids.append(ranked[place].userId);
            QCOMPARE(ranked[place].place, int(place));
        }
        QCOMPARE(ids, shown);
    }

    void longestDay_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << QStringLiteral("6 h 30 min \u00B7 Tue, Dec 8");
        // The locale changes the weekday, the month and their order, while the duration reads the
        // same as in en_US.
        QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland)
                               << QStringLiteral("6 h 30 min \u00B7 Di., 8. Dez.");
    }
    void longestDay()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const PresenceStats::LongestDay day { QDateTime(QDate(2026, 12, 8), QTime(0, 0)), 6.5 };
        QCOMPARE(longestDayText(day, locale), text);
        // Without a longest day the text is a lone dash in either locale.
        QCOMPARE(longestDayText(std::nullopt, locale), QStringLiteral("\u2014"));
    }
};

QTEST_APPLESS_MAIN(TestWeekFigures)
#include "tst_weekfigures.moc"
