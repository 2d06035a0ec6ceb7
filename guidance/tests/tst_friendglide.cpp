// SPDX-License-Identifier: MIT
#include "guidance/friendglide.h"
#include "guidance/tests/guidetestutil.h"
#include "guidance/tests/sharetestutil.h"

#include <QtTest>
#include <limits>

using namespace qvn;
using namespace qvn::test;

// Checks when a friend's marker glides to a new fix instead of jumping, and how it moves during
// the glide. The data-driven `plan` test builds two fixes at an exact distance and compares the
// whole planned glide, or its absence, with the row. The easing and monotone tests build glides
// directly, so they check progress, position and end without depending on the planning rules.
// Times are plain numbers passed in, so no test waits for a clock.
class TstFriendGlide : public QObject
{
    Q_OBJECT

private slots:
    // The shown fix is at the base; the new fix `metres` north of it, on `level` in `building`.
    // `dt` is the new fix's time minus the shown fix's (none: the shown fix's time is unknown);
    // `sinceReceived` the time since the previous message (none: no previous message).
    // `duration` < 0: no glide, the marker jumps.
    void plan_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("building");
        QTest::addColumn<std::optional<double>>("dt");
        QTest::addColumn<std::optional<double>>("sinceReceived");
        QTest::addColumn<double>("duration");
        const QString l = QStringLiteral("QHV.HG.1");
        const QString b = QStringLiteral("HG");
        const std::optional<double> unknown;
        const std::optional<double> two(2);
        // The distance limit includes 150 m itself. With the shown fix's time unknown, neither age
        // nor speed can decide this row.
        QTest::newRow("exactly 150 m") << true << 150.0 << l << b << unknown << two << 2.0;
        QTest::newRow("150.1 m") << true << 150.1 << l << b << unknown << two << -1.0;
        // The limit on the time between the fixes includes 180 s. The move is 10 m in both rows,
        // far too slow for the speed rule to matter.
        QTest::newRow("180 s apart") << true << 10.0 << l << b << std::optional<double>(180) << two << 2.0;
        QTest::newRow("181 s apart") << true << 10.0 << l << b << std::optional<double>(181) << two << -1.0;
        // 6 m in 2 s is 3 m/s and jumps, while 5 m in 2 s is 2.5 m/s and glides, so the speed
        // limit lies between the two.
        QTest::newRow("6 m in 2 s") << true << 6.0 << l << b << std::optional<double>(2) << two << -1.0;
        QTest::newRow("5 m in 2 s") << true << 5.0 << l << b << std::optional<double>(2) << two << 2.0;
        // This would be 12 m/s, yet it glides: speed is not held against a fix over so short a
        // time.
        QTest::newRow("6 m in 0.5 s") << true << 6.0 << l << b << std::optional<double>(0.5) << two << 2.0;
        // The shown fix gets time 995 against 990 for the new one. A negative time difference must
        // not count as a speed.
        QTest::newRow("6 m, fix older than shown")
            << true << 6.0 << l << b << std::optional<double>(-5) << two << 2.0;
        // The move is just 1 m, so the change of level alone causes the jump; the next row does
        // the same for the building.
        QTest::newRow("other level") << true << 1.0 << QStringLiteral("QHV.HG.2") << b << unknown << two
                                     << -1.0;
        QTest::newRow("other building") << true << 1.0 << l << QStringLiteral("NW") << unknown << two << -1.0;
        QTest::newRow("nothing shown") << false << 1.0 << l << b << unknown << two << -1.0;
        // The glide normally lasts as long as the time since the previous message. With no
        // previous message it takes the shortest duration, 0.25 s.
        QTest::newRow("no previous receipt") << true << 1.0 << l << b << unknown << unknown << 0.25;
        // 10 s is cut to the longest duration, 6 s; 0.1 s in the next row is raised to 0.25 s.
        QTest::newRow("10 s since receipt")
            << true << 1.0 << l << b << unknown << std::optional<double>(10) << 6.0;
        QTest::newRow("0.1 s since receipt")
            << true << 1.0 << l << b << unknown << std::optional<double>(0.1) << 0.25;
        // The receipt time becomes 1003 while now is 1000; the negative span is raised to the
        // shortest duration.
        QTest::newRow("receipt in the future")
            << true << 1.0 << l << b << unknown << std::optional<double>(-3) << 0.25;
    }

    void plan()
    {
        QFETCH(bool, shown);
        QFETCH(double, metres);
        QFETCH(QString, level);
        QFETCH(QString, building);
        QFETCH(std::optional<double>, dt);
        QFETCH(std::optional<double>, sinceReceived);
        QFETCH(double, duration);
        const double now = 1000;
        const double fixTime = 990;
        const ShareFix from = shareFix();
        ShareFix to = northOf(from, metres);
        QVERIFY(ShareFix::distanceM(from, to) == metres); // boundaries are met exactly
        to.levelId = level;
        to.building = building;
        // The rows hold differences, but `plan` takes points in time: a `dt` of 181 gives the
        // shown fix the time 990 - 181 = 809, and 2 s since receipt gives 998.
        const auto glide = FriendGlide::plan(shown ? std::optional<ShareFix>(from) : std::nullopt,
            dt ? std::optional<double>(fixTime - *dt) : std::nullopt, to, fixTime,
            sinceReceived ? std::optional<double>(now - *sinceReceived) : std::nullopt, now);
        if (duration < 0) {
            QVERIFY(!glide);
            return;
        }
        QVERIFY(glide);
        // Compares all fields, so the glide must also start at `now` and end in the exact new fix,
        // with its level and building.
        QCOMPARE(*glide, (FriendGlide { from, to, now, duration }));
    }

    void easing_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("done");
        QTest::newRow("before the start") << 99.0 << 0.0 << false;
        QTest::newRow("at the start") << 100.0 << 0.0 << false;
        // The expected values fit 1.5u - 0.5u² for the elapsed share u: a quarter gives 0.375 -
        // 0.03125 = 0.34375, half gives 0.75 - 0.125 = 0.625. The marker starts fast and slows
        // down.
        QTest::newRow("a quarter") << 101.0 << 0.34375 << false;
        QTest::newRow("halfway") << 102.0 << 0.625 << false;
        QTest::newRow("at the end") << 104.0 << 1.0 << true;
        QTest::newRow("after the end") << 110.0 << 1.0 << true;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << false;
    }

    void easing()
    {
        QFETCH(double, t);
        QFETCH(double, progress);
        QFETCH(bool, done);
        const ShareFix from = shareFix();
        const ShareFix to = northOf(shareFix(QStringLiteral("QHV.HG.2"), QStringLiteral("HX")), 40);
        // Starts at 100 and lasts 4 s, so t = 101 is a quarter of the way.
        const FriendGlide glide { from, to, 100, 4 };
        QCOMPARE(glide.progress(t), progress);
        QCOMPARE(glide.isDone(t), done);
        const ShareFix at = glide.position(t);
        // Level and building are those of the target for the whole glide, even before its start;
        // only the coordinate is interpolated.
        QCOMPARE(at.levelId, to.levelId);
        QCOMPARE(at.building, to.building);
        QCOMPARE(at.lon, from.lon);
        QCOMPARE(at.lat, from.lat + (to.lat - from.lat) * progress);
        // The fixes are compared with their own ==, without the tolerance QCOMPARE gives the
        // doubles above, so the glide must end on the target exactly.
        if (progress == 1.0)
            QCOMPARE(at, to);
    }

    // Nothing that is not a number reaches the marker: such a fix jumps, such a receipt time
    // gives the shortest glide, and a glide without length is done at its start.
    void badInput()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        const ShareFix from = shareFix();
        ShareFix lost = from;
        lost.lat = nan;
        // A latitude that is not a number must refuse the glide on either side, as the target here
        // and as the shown fix in the next line.
        QVERIFY(!FriendGlide::plan(from, std::nullopt, lost, 1, 0.5, 1));
        QVERIFY(!FriendGlide::plan(lost, std::nullopt, from, 1, 0.5, 1));
        const ShareFix to = northOf(from, 5);
        // Shown time, fix time and receipt time are all not a number here; the coordinates are
        // good, so the glide still happens.
        const auto glide = FriendGlide::plan(from, nan, to, nan, nan, 1);
        QVERIFY(glide);
        QCOMPARE(glide->duration, FriendGlide::minDuration);
        // Dividing by the duration at t = 10 would be 0 / 0, so a zero length needs its own
        // answer: 0 before the start, done from the start on.
        const FriendGlide instant { from, to, 10, 0 };
        QCOMPARE(instant.progress(9.9), 0.0);
        QCOMPARE(instant.position(10), to);
        QVERIFY(instant.isDone(10));
    }

    // Whatever the glide, the marker never moves back: progress rises from 0 to 1.
    void progressMonotone()
    {
        // The fixed seed repeats the same 500 glides in each run, so a failure can be reproduced
        // from the message below.
        Gaussian rng(20261213);
        for (int k = 0; k < 500; ++k) {
            const FriendGlide glide { shareFix(), northOf(shareFix(), rng.uniform(0, 150)),
                rng.uniform(0, 1e9), rng.uniform(FriendGlide::minDuration, FriendGlide::maxDuration) };
            // Starting from 0 makes the first comparison also check that progress is not negative.
            double previous = 0;
            // Samples from 1 s before the glide to 1 s after it. Steps stay below 0.2 s, so the
            // last sample lies past the end and progress must have reached 1 there.
            for (double t = glide.start - 1; t <= glide.start + glide.duration + 1;
                 t += rng.uniform(0.001, 0.2)) {
                const double p = glide.progress(t);
                QVERIFY2(p >= previous && p <= 1,
                    qPrintable(
                        QStringLiteral("glide %1 at %2: %3 after %4").arg(k).arg(t).arg(p).arg(previous)));
                previous = p;
            }
            QCOMPARE(previous, 1.0);
        }
    }
};

QTEST_APPLESS_MAIN(TstFriendGlide)
#include "tst_friendglide.moc"
