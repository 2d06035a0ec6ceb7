// SPDX-License-Identifier: MIT
// The route layer's pure rules: step symbols, the arrival time, the panel's resting heights,
// the step shown for the floor on the map, the warnings' places, the status card's state.
#include "navigate/arrivaltime.h"
#include "navigate/routepanelrules.h"
#include "navigate/routestepsymbol.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace qvn;

using Levels = QList<std::optional<QString>>;

// Tests the decisions behind the route panel as plain functions: values go in, and a symbol, time,
// height, index or text comes out, with no panel on screen. Most tests are tables in which a _data
// slot fills the rows for the slot of the same name. Several rows pin down what happens at the
// edges: numbers that are not finite, sums that would overflow, missing floors and lists without
// entries. No state passes between tests, and times start from fixed moments, so the order of
// running does not matter.
class TestRoutePanelRules : public QObject
{
    Q_OBJECT

private slots:
    // Keys match exactly, and one that is not recognised gets the straight arrow. Several keys can
    // share a symbol, such as "lift" and "elevator".
    void stepSymbol_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QString>("symbol");
        const std::optional<QString> none;
        // Wraps a key as present, so that key("") is an empty key and differs from the absent one
        // in the first row.
        auto key = [](const char *k) { return std::optional<QString>(QString::fromUtf8(k)); };
        QTest::newRow("absent") << none << "arrow.up";
        QTest::newRow("empty") << key("") << "arrow.up";
        QTest::newRow("left") << key("left") << "arrow.turn.up.left";
        QTest::newRow("turn-left") << key("turn-left") << "arrow.turn.up.left";
        QTest::newRow("Left") << key("Left") << "arrow.up";
        QTest::newRow("right") << key("right") << "arrow.turn.up.right";
        QTest::newRow("turn-right") << key("turn-right") << "arrow.turn.up.right";
        QTest::newRow("lift") << key("lift") << "arrow.up.arrow.down";
        QTest::newRow("elevator") << key("elevator") << "arrow.up.arrow.down";
        QTest::newRow("outdoor") << key("outdoor") << "tree.fill";
        QTest::newRow("arrive") << key("arrive") << "flag.checkered";
        QTest::newRow("elink") << key("elink") << "bus.fill";
        QTest::newRow("bus") << key("bus") << "bus.fill";
        QTest::newRow("stairs") << key("stairs") << "figure.stairs";
        QTest::newRow("stairs-up") << key("stairs-up") << "figure.stairs";
        QTest::newRow("Stairs") << key("Stairs") << "arrow.up";
        // Keys are not trimmed: the trailing space is enough to miss "left".
        QTest::newRow("left with space") << key("left ") << "arrow.up";
        QTest::newRow("straight") << key("straight") << "arrow.up";
    }
    void stepSymbol()
    {
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, symbol);
        QCOMPARE(routeStepSymbol(key), symbol);
    }

    // Travel time is cut to whole seconds before it is added: 59.9 s adds 59 000 ms. A duration
    // that cannot give a usable date gives no arrival.
    void arrival_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("addedMs"); // -1: no arrival
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("59.9 s") << 59.9 << qint64(59'000);
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("an hour") << 3600.4 << qint64(3'600'000);
        // Cutting goes towards zero, so -0.5 s adds nothing; rounding down would move the arrival
        // one second into the past.
        QTest::newRow("-0.5 s") << -0.5 << qint64(0);
        // NaN and the infinities have no integer value, and converting them to one is undefined in
        // C++, so they must be caught first.
        QTest::newRow("NaN") << std::nan("") << qint64(-1);
        QTest::newRow("+inf") << inf << qint64(-1);
        QTest::newRow("-inf") << -inf << qint64(-1);
        QTest::newRow("1e308") << 1e308 << qint64(-1);
        // 2^63 is one more than the largest qint64, so the conversion itself would be out of
        // range.
        QTest::newRow("2^63") << 9223372036854775808.0 << qint64(-1);
        QTest::newRow("-2^63") << -9223372036854775808.0 << qint64(-1);
        // The seconds fit a qint64 here, but as milliseconds they are 1e19, above its limit of
        // about 9.2e18.
        QTest::newRow("1e16 s") << 1e16 << qint64(-1);
        // Even in milliseconds, 1e16, this would fit, yet it lies over 300,000 years ahead and is
        // refused too.
        QTest::newRow("1e13 s") << 1e13 << qint64(-1);
    }
    void arrival()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, addedMs);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000, Qt::UTC);
        const std::optional<QDateTime> at = arrivalTime(now, seconds);
        // A negative expectation means "no arrival": the time is absent and the text is empty, so
        // a caller can show the text without a check of its own.
        if (addedMs < 0) {
            QVERIFY(!at);
            QCOMPARE(arrivalText(now, seconds), QString());
            return;
        }
        QVERIFY(at);
        QCOMPARE(at->toMSecsSinceEpoch() - now.toMSecsSinceEpoch(), addedMs);
        // The locale is passed in explicitly, which keeps the expected text independent of the
        // machine's default.
        QCOMPARE(arrivalText(now, seconds, QLocale::c()),
            QStringLiteral("Arrive at ") + QLocale::c().toString(at->time(), QStringLiteral("HH:mm")));
    }
    // A good duration does not help when the starting time is invalid.
    void arrivalNeedsAValidNow() { QVERIFY(!arrivalTime(QDateTime(), 60)); }
    // The arrival moment in hours and minutes, also where the locale's short format has seconds.
    void arrivalClock_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C") << QLocale::c() << QStringLiteral("Arrive at 05:47");
        QTest::newRow("de") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringLiteral("Arrive at 05:47");
        // Finnish writes a dot between hours and minutes and no leading zero, so the pattern has
        // to come from the locale.
        QTest::newRow("fi") << QLocale(QLocale::Finnish, QLocale::Finland)
                            << QStringLiteral("Arrive at 5.47");
    }
    void arrivalClock()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000, Qt::UTC); // 05:46:40
        // 59.9 s counts as 59 s, so 05:46:40 becomes 05:47:39. The seconds are left out, not
        // rounded up to 05:48.
        QCOMPARE(arrivalText(now, 59.9, locale), text);
    }

    // In the first row the collapsed height is the header plus 13, half adds the summary and 8,
    // and full adds the steps and 22: 60 + 13 = 73, 73 + 180 + 8 = 261, 261 + 280 + 22 = 563. With
    // 800 available, nothing goes above 684.
    void heights_data()
    {
        QTest::addColumn<double>("header");
        QTest::addColumn<double>("summary");
        QTest::addColumn<double>("steps");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("collapsed");
        QTest::addColumn<double>("half");
        QTest::addColumn<double>("full");
        QTest::newRow("first look at 800") << 60.0 << 180.0 << 280.0 << 800.0 << 73.0 << 261.0 << 563.0;
        // With too little room the three heights become one, and none drops below the collapsed
        // height.
        QTest::newRow("tiny screen") << 60.0 << 180.0 << 280.0 << 150.0 << 73.0 << 73.0 << 73.0;
        // 73 + 700 + 8 = 781 is over the limit, so half stops at 684 and full, which may not be
        // lower, stops there too.
        QTest::newRow("tall summary") << 60.0 << 700.0 << 280.0 << 800.0 << 73.0 << 684.0 << 684.0;
        QTest::newRow("long steps capped") << 60.0 << 180.0 << 900.0 << 800.0 << 73.0 << 261.0 << 684.0;
        // 10 + 13 = 23 is too low, so the collapsed height is held at 44 and the other two build
        // on that: 44 + 180 + 8 = 232.
        QTest::newRow("tiny header") << 10.0 << 180.0 << 280.0 << 800.0 << 44.0 << 232.0 << 534.0;
        // An available height of NaN must not leak into the results, so the panel stays collapsed.
        QTest::newRow("no room known") << 60.0 << 180.0 << 280.0 << std::nan("") << 73.0 << 73.0 << 73.0;
    }
    void heights()
    {
        QFETCH(double, header);
        QFETCH(double, summary);
        QFETCH(double, steps);
        QFETCH(double, available);
        QFETCH(double, collapsed);
        QFETCH(double, half);
        QFETCH(double, full);
        // The outer parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(routePanelHeights(header, summary, steps, available),
            (RoutePanelHeights { collapsed, half, full }));
    }

    // The known height is 60 in each row. A new measurement counts when it differs by more than
    // half a point, which ignores tiny layout changes.
    void heightMoves_data()
    {
        QTest::addColumn<double>("measured");
        QTest::addColumn<bool>("moved");
        QTest::newRow("same") << 60.0 << false;
        // The limit itself does not count as a move; 60.51 in the next row does.
        QTest::newRow("half a point") << 60.5 << false;
        QTest::newRow("more than half") << 60.51 << true;
        QTest::newRow("less") << 59.4 << true;
        QTest::newRow("NaN") << std::nan("") << false;
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false;
        // A negative height is no measurement, so it is ignored although it lies 65 away.
        QTest::newRow("negative") << -5.0 << false;
    }
    void heightMoves()
    {
        QFETCH(double, measured);
        QFETCH(bool, moved);
        QCOMPARE(routePanelHeightMoved(60, measured), moved);
    }

    // Two answers come from the same floor: the index of the listed step, or -1 if none fits, and
    // the step for the summary, which falls back to the first one.
    void shownFloorStep_data()
    {
        QTest::addColumn<Levels>("levels");
        QTest::addColumn<std::optional<QString>>("shown");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("summary");
        const std::optional<QString> none;
        const std::optional<QString> l1(QStringLiteral("HG.1")), l2(QStringLiteral("HG.2")),
            l3(QStringLiteral("HG.3"));
        // Steps 1 and 2 are both on the floor, and the earlier one is taken.
        QTest::newRow("second on the floor") << Levels { l1, l2, l2 } << l2 << 1 << 1;
        QTest::newRow("floor without steps") << Levels { l1, l2 } << l3 << -1 << 0;
        // With no floor shown, the step that has no level is the match.
        QTest::newRow("no level shown") << Levels { l1, none, l2 } << none << 1 << 1;
        // Without steps the summary has nothing to fall back to, so it gives -1 as well.
        QTest::newRow("no steps") << Levels {} << l1 << -1 << -1;
    }
    void shownFloorStep()
    {
        QFETCH(Levels, levels);
        QFETCH(std::optional<QString>, shown);
        QFETCH(int, listed);
        QFETCH(int, summary);
        QCOMPARE(routeStepOnShownFloor(levels, shown), listed);
        QCOMPARE(routeSummaryStep(levels, shown), summary);
    }

    // Tapping a step yields a level only when the map has to change: not for the floor already
    // shown, not for "OUT", and not for a step without a level.
    void stepTap()
    {
        const std::optional<QString> none;
        const std::optional<QString> l1(QStringLiteral("HG.1")), l2(QStringLiteral("HG.2"));
        QCOMPARE(routeStepLevelToShow(l2, l1), l2);
        QCOMPARE(routeStepLevelToShow(l1, l1), none);
        QCOMPARE(routeStepLevelToShow(QStringLiteral("OUT"), l1), none);
        QCOMPARE(routeStepLevelToShow(none, l1), none);
        // "OUT" decides the line by itself, and the floor name passed along is ignored.
        QCOMPARE(routeStepLevelLine(QStringLiteral("OUT"), QStringLiteral("x")), QStringLiteral("Outside"));
        QCOMPARE(routeStepLevelLine(l1, QStringLiteral("1")), QStringLiteral("Floor 1"));
        // Without a level there is no line, even though a floor name is given.
        QCOMPARE(routeStepLevelLine(none, QStringLiteral("1")), QString());
    }

    // With large accessibility text the header keeps just the first warning and the rest move to
    // the second list, in their order. At ordinary size the header keeps them all.
    void warnings_data()
    {
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("more");
        const QStringList three { "a", "b", "c" };
        QTest::newRow("three, large text")
            << three << true << QStringList { "a" } << QStringList { "b", "c" };
        QTest::newRow("one, large text")
            << QStringList { "a" } << true << QStringList { "a" } << QStringList {};
        QTest::newRow("three, ordinary text") << three << false << three << QStringList {};
    }
    void warnings()
    {
        QFETCH(QStringList, warnings);
        QFETCH(bool, accessibility);
        QFETCH(QStringList, header);
        QFETCH(QStringList, more);
        const RouteWarningSplit split = splitRouteWarnings(warnings, accessibility);
        QCOMPARE(split.header, header);
        QCOMPARE(split.more, more);
    }

    // Several flags can be set at once, so the state follows a fixed order: locating, loading,
    // error, choosing a start. The rows set lower flags together with higher ones to prove it.
    void statusState_data()
    {
        QTest::addColumn<bool>("locating");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("picking");
        QTest::addColumn<QString>("state");
        QTest::newRow("locating and loading") << true << true << true << true << "locating";
        QTest::newRow("loading hides the error") << false << true << true << false << "loading";
        QTest::newRow("error over the start choice") << false << false << true << true << "error";
        QTest::newRow("choosing a start") << false << false << false << true << "choosingStart";
        QTest::newRow("nothing") << false << false << false << false << "none";
    }
    void statusState()
    {
        QFETCH(bool, locating);
        QFETCH(bool, loading);
        QFETCH(bool, error);
        QFETCH(bool, picking);
        QFETCH(QString, state);
        // Comparing the name instead of the enum value tests the naming function too and makes a
        // failure readable.
        QCOMPARE(routeStatusStateName(routeStatusState(locating, loading, error, picking)), state);
    }

    void texts()
    {
        // The count belongs to the closed list; once the steps are open the label drops it,
        // although 12 is still passed in.
        QCOMPARE(routeStepsButtonLabel(12, false), QStringLiteral("All steps (12)"));
        QCOMPARE(routeStepsButtonLabel(12, true), QStringLiteral("Hide steps"));
        QCOMPARE(routeVerticalName(RouteVertical::any), QStringLiteral("Stairs or lift"));
        QCOMPARE(routeVerticalName(RouteVertical::stairs), QStringLiteral("Prefer stairs"));
        QCOMPARE(routeVerticalName(RouteVertical::lift), QStringLiteral("Prefer lift"));
        QCOMPARE(routeVerticalSymbol(RouteVertical::lift), QStringLiteral("arrow.up.and.down.square"));
    }
};

// The rules are plain functions, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestRoutePanelRules)
#include "tst_routepanelrules.moc"
