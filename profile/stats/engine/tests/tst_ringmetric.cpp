// SPDX-License-Identifier: MIT
// The presence rings: their texts, laps, sizes and what a tap selects.
#include "profile/stats/engine/ringgeometry.h"
#include "profile/stats/engine/ringmetric.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks the rings from figures to taps. The texts go through RingMetric::metrics with a week
// built by the helper below, while laps, progress, sizes and taps call the geometry functions
// directly. The expected numbers follow from a 30-hour goal, a 5-day goal and rings of 136, 16 and
// 3 points, so changing one of these means working the tables out again. This date is the longest
// day wherever a test needs one; only its weekday reaches the texts.
const QDateTime kTuesday(QDate(2026, 12, 8), QTime(0, 0));

// Sets just the three fields that the rings read; the rest of the stats keep their defaults.
PresenceStats week(double hours, int streak, std::optional<PresenceStats::LongestDay> longest)
{
    PresenceStats stats;
    stats.weekHours = hours;
    stats.streakDays = streak;
    stats.longestDay = longest;
    return stats;
}

} // namespace

class TestRingMetric : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the raw figures and, for each ring, its three texts in the order in which
    // texts() collects them.
    void texts_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("streak");
        QTest::addColumn<bool>("longest");
        QTest::addColumn<QStringList>("hoursTexts"); // suffix, a11y value, detail
        QTest::addColumn<QStringList>("streakTexts");
        const QString week30 = QStringLiteral(" / 30 h on campus");
        // 12.34 hours are 41.13 % of 30, so both the one-decimal text and the whole percentage
        // round down.
        QTest::newRow("the example") << 12.34 << 3 << true
                                     << QStringList { week30, "12.3 of 30 hours",
                                            "41 % of your 30 h week \u00B7 longest day Tuesday, 6.5 h" }
                                     << QStringList { "-day streak \u00B7 goal 5", "3 days, goal 5 days",
                                            "2 more campus days to reach 5 in a row" };
        // Without a longest day the detail must end after "week", with no separator left behind.
        QTest::newRow("streak 0, no longest day")
            << 0.0 << 0 << false << QStringList { week30, "0.0 of 30 hours", "0 % of your 30 h week" }
            << QStringList { "-day streak \u00B7 goal 5", "0 days, goal 5 days",
                   "5 more campus days to reach 5 in a row" };
        // The goal met exactly: the wording already changes to "reached", with 0 days into the
        // second lap.
        QTest::newRow("streak 5") << 30.0 << 5 << false
                                  << QStringList { week30, "30.0 of 30 hours", "100 % of your 30 h week" }
                                  << QStringList { "-day streak \u00B7 goal 5", "5 days, goal 5 days",
                                         "5 campus days in a row reached \u00B7 0 into the second lap" };
        // Past both goals: 45 / 30 is 150 %, not cut at 100, and 7 - 5 leaves 2 days in the second
        // lap.
        QTest::newRow("streak 7") << 45.0 << 7 << false
                                  << QStringList { week30, "45.0 of 30 hours", "150 % of your 30 h week" }
                                  << QStringList { "-day streak \u00B7 goal 5", "7 days, goal 5 days",
                                         "5 campus days in a row reached \u00B7 2 into the second lap" };
        // NaN must become 0 before the percentage is converted to an integer.
        QTest::newRow("hours not a number")
            << qQNaN() << 1 << false << QStringList { week30, "0.0 of 30 hours", "0 % of your 30 h week" }
            << QStringList { "-day streak \u00B7 goal 5", "1 days, goal 5 days",
                   "4 more campus days to reach 5 in a row" };
        // The hours are capped at 1e6, and 1e6 / 30 * 100 rounds to 3333333.
        QTest::newRow("hours huge") << 1e300 << 0 << false
                                    << QStringList { week30, "1000000.0 of 30 hours",
                                           "3333333 % of your 30 h week" }
                                    << QStringList { "-day streak \u00B7 goal 5", "0 days, goal 5 days",
                                           "5 more campus days to reach 5 in a row" };
    }
    void texts()
    {
        QFETCH(double, hours);
        QFETCH(int, streak);
        QFETCH(bool, longest);
        QFETCH(QStringList, hoursTexts);
        QFETCH(QStringList, streakTexts);
        const auto day = longest ? std::optional(PresenceStats::LongestDay { kTuesday, 6.5 }) : std::nullopt;
        const QList<RingMetric> rings
            = RingMetric::metrics(week(hours, streak, day), QLocale(QLocale::English));
        // Checked before indexing, since the lines below read both entries.
        QCOMPARE(rings.size(), 2);
        QCOMPARE(rings[0].kind, RingMetric::Kind::hours);
        QCOMPARE(rings[0].title, QStringLiteral("Hours on campus"));
        QCOMPARE(rings[0].goal, 30.0);
        QCOMPARE(rings[0].decimals, 1);
        QVERIFY(std::isfinite(rings[0].value) && rings[0].value >= 0);
        // Comparing the three texts as one list lets a failure point to the index that differs.
        QCOMPARE((QStringList { rings[0].suffix, rings[0].a11yValue, rings[0].detail }), hoursTexts);
        QCOMPARE(rings[1].kind, RingMetric::Kind::streak);
        QCOMPARE(rings[1].title, QStringLiteral("Campus streak"));
        QCOMPARE(rings[1].value, double(streak));
        QCOMPARE(rings[1].goal, 5.0);
        QCOMPARE((QStringList { rings[1].suffix, rings[1].a11yValue, rings[1].detail }), streakTexts);
    }

    // Only the weekday follows the locale: it turns German while the sentence stays English and
    // the hours keep their dot.
    void weekdayInTheUsersLanguage()
    {
        const auto rings = RingMetric::metrics(week(12.34, 3, PresenceStats::LongestDay { kTuesday, 6.5 }),
            QLocale(QLocale::German, QLocale::Switzerland));
        QVERIFY2(rings[0].detail.endsWith(QStringLiteral("longest day Dienstag, 6.5 h")),
            qPrintable(rings[0].detail));
    }

    void laps_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::newRow("empty") << 0.0 << 0.0 << 0.0;
        // A tiny progress must survive as it is, not be rounded away to an empty ring.
        QTest::newRow("a sliver") << 0.001 << 0.001 << 0.0;
        QTest::newRow("one lap exactly") << 1.0 << 1.0 << 0.0;
        // The first lap is full and the second gets what exceeds 1, here 0.5.
        QTest::newRow("half a second lap") << 1.5 << 1.0 << 0.5;
        QTest::newRow("two laps") << 2.0 << 1.0 << 1.0;
        // The second lap stops at 1, so 3.0 splits exactly like 2.0.
        QTest::newRow("past two laps") << 3.0 << 1.0 << 1.0;
        QTest::newRow("below zero") << -0.5 << 0.0 << 0.0;
        QTest::newRow("not a number") << qQNaN() << 0.0 << 0.0;
    }
    void laps()
    {
        QFETCH(double, progress);
        QFETCH(double, first);
        QFETCH(double, second);
        QCOMPARE(LapSplit::of(progress), (LapSplit { first, second }));
    }

    void progress_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("goal");
        QTest::addColumn<double>("progress");
        // 7 / 5 = 1.4 goes past 1 uncut, which is what gives LapSplit a second lap to draw.
        QTest::newRow("streak 7 of 5") << 7.0 << 5.0 << 1.4;
        QTest::newRow("nothing") << 0.0 << 30.0 << 0.0;
        // A goal of 0 must give 0 and not the infinity of a division by zero.
        QTest::newRow("no goal") << 3.0 << 0.0 << 0.0;
        QTest::newRow("negative") << -2.0 << 5.0 << 0.0;
        QTest::newRow("infinite") << qInf() << 5.0 << 0.0;
    }
    void progress()
    {
        QFETCH(double, value);
        QFETCH(double, goal);
        QFETCH(double, progress);
        QCOMPARE(ringProgress(value, goal), progress);
    }

    // Each ring is 2 * (16 + 3) = 38 smaller than the one around it, so 136 becomes 98. The stroke
    // radii are (136 - 16) / 2 = 60 and (98 - 16) / 2 = 41.
    void diameters()
    {
        const RingGeometry rings;
        QCOMPARE(rings.ringDiameter(0), 136.0);
        QCOMPARE(rings.ringDiameter(1), 98.0);
        QCOMPARE(rings.strokeRadius(0), 60.0);
        QCOMPARE(rings.strokeRadius(1), 41.0);
    }

    // Distances are chosen around the band edges: ring 0 reaches in to 50.5, ring 1 covers 31.5 to
    // 50.5, and the circle ends at 68. In the selection columns -1 means none.
    void taps_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("outer ring") << 60.0 << -1 << 0;
        // Lies exactly 9.5 from both stroke lines; the outer ring wins because tapAt tries it
        // first.
        QTest::newRow("border between the bands: outer") << 50.5 << -1 << 0;
        QTest::newRow("just inside the border: inner") << 50.4 << -1 << 1;
        // 41 - 9.5 = 31.5, and the edge itself still belongs to the ring.
        QTest::newRow("inner ring's inner edge") << 31.5 << -1 << 1;
        QTest::newRow("hole clears") << 31.0 << 1 << -1;
        QTest::newRow("centre clears") << 0.0 << 0 << -1;
        QTest::newRow("the selected ring clears") << 41.0 << 1 << -1;
        QTest::newRow("another ring moves it") << 41.0 << 0 << 1;
        // Within 9.5 of the outer stroke line, but beyond the circle's radius of 68, and that
        // check comes first.
        QTest::newRow("outside the circle keeps it") << 68.5 << 1 << 1;
    }
    void taps()
    {
        QFETCH(double, distance);
        QFETCH(int, selectedBefore);
        QFETCH(int, selectedAfter);
        // The sizes are spelled out in member order (diameter, line width, gap), so the table
        // holds even if the defaults change.
        const RingGeometry rings { 136, 16, 3 };
        QCOMPARE(selectionAfterTap(selectedBefore, rings.tapAt(distance, 2)), selectedAfter);
    }
};

QTEST_APPLESS_MAIN(TestRingMetric)
#include "tst_ringmetric.moc"
