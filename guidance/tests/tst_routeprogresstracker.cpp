// SPDX-License-Identifier: MIT
#include "guidance/routeprogresstracker.h"
#include "guidance/tests/guidetestutil.h"

#include <QPointF>
#include <QtTest>
#include <limits>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString L1 = QStringLiteral("1");

GuidePath corridor(double length, const QString &level = QStringLiteral("1"))
{
    return GuidePath({ GuideLeg(level, "corridor", line({ { 0, 0 }, { length, 0 } })) }, {});
}

// A walker's true position at distance s along a polyline given in metres.
struct Polyline
{
    std::vector<std::pair<double, double>> pts;
    double length() const
    {
        double l = 0;
        for (size_t i = 1; i < pts.size(); ++i)
            l += std::hypot(pts[i].first - pts[i - 1].first, pts[i].second - pts[i - 1].second);
        return l;
    }
    std::pair<double, double> at(double s) const
    {
        for (size_t i = 1; i < pts.size(); ++i) {
            const double d = std::hypot(pts[i].first - pts[i - 1].first, pts[i].second - pts[i - 1].second);
            if (s <= d) {
                const double t = d > 0 ? s / d : 0;
                return { pts[i - 1].first + t * (pts[i].first - pts[i - 1].first),
                    pts[i - 1].second + t * (pts[i].second - pts[i - 1].second) };
            }
            s -= d;
        }
        return pts.back();
    }
};

const Polyline campusWalk { { { 0, 0 }, { 120, 0 }, { 120, 60 }, { 40, 60 }, { 40, 140 }, { 90, 140 } } };

GuidePath pathOf(const Polyline &walk)
{
    std::vector<GuideCoord> coords;
    for (const auto &[x, y] : walk.pts)
        coords.push_back(at(x, y));
    return GuidePath({ GuideLeg(L1, "corridor", coords) },
        { GuideStep("Walk", L1, 120.0, {}, "straight"), GuideStep("Turn left", L1, 60.0, {}, "left"),
            GuideStep("Turn left", L1, 80.0, {}, "left"), GuideStep("Turn right", L1, 80.0, {}, "right"),
            GuideStep("Turn right", L1, 50.0, {}, "right"), GuideStep("Arrive", L1, {}, {}, "arrive") });
}

struct Sample
{
    double trueS = 0; // where the walker really is along the route
    GuideFix fix;
};

// A fix at (x, y) with Gaussian noise of sigma metres per axis. The y noise is drawn first, in
// statements of their own: as two arguments of one call their order would be the compiler's.
GuideFix noisyFix(double x, double y, double sigma, Gaussian &noise, double t)
{
    const double dy = sigma * noise.next();
    const double dx = sigma * noise.next();
    return fixAt(x + dx, y + dy, L1, 5, t);
}

// 1 Hz fixes of a walk along `walk` at 1.2 m/s following the along-route distances `legs`
// (walked in turn, so a smaller value walks back), with Gaussian noise of sigma metres per
// axis, then `dwell` seconds standing at the last point.
std::vector<Sample> replay(
    const Polyline &walk, std::vector<double> waypoints, double sigma, uint64_t seed, int dwell)
{
    Gaussian noise(seed);
    std::vector<Sample> out;
    double s = 0;
    double t = 1000;
    for (double target : waypoints) {
        while (std::abs(target - s) > 1e-9) {
            s += std::clamp(target - s, -1.2, 1.2);
            const auto [x, y] = walk.at(s);
            out.push_back({ s, noisyFix(x, y, sigma, noise, t) });
            t += 1;
        }
    }
    for (int i = 0; i < dwell; ++i) {
        const auto [x, y] = walk.at(s);
        out.push_back({ s, noisyFix(x, y, sigma, noise, t) });
        t += 1;
    }
    return out;
}

} // namespace

class TstRouteProgressTracker : public QObject
{
    Q_OBJECT

private slots:
    // Noisy walks (forward, and with a stretch walked back): progress goes backwards only
    // after three fixes that all lie more than 8 m behind it within 10 m of each other,
    // stays close to the truth, never reports leaving the route, and arrives at the end.
    void noisyReplay_data()
    {
        QTest::addColumn<uint64_t>("seed");
        QTest::addColumn<bool>("walkBack");
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            QTest::addRow("forward seed %d", int(seed)) << seed << false;
            QTest::addRow("walk back seed %d", int(seed)) << seed << true;
        }
    }

    void noisyReplay()
    {
        QFETCH(uint64_t, seed);
        QFETCH(bool, walkBack);
        const GuidePath path = pathOf(campusWalk);
        const double length = campusWalk.length();
        QVERIFY(std::abs(path.length() - length) < 1e-6);
        std::vector<double> waypoints { length };
        if (walkBack)
            waypoints = { 170, 130, length };
        const auto samples = replay(campusWalk, waypoints, 3.0, seed, 15);

        RouteProgressTracker tracker(path);
        const auto &cfg = tracker.config();
        std::vector<double> behind; // how far each fix's own match lies behind progress
        std::vector<double> matched;
        int backwardMoves = 0;
        std::optional<double> arrivalTrueRemaining;
        for (const Sample &sample : samples) {
            const double before = tracker.progress().s;
            const GuideXY p = path.xy({ sample.fix.lon, sample.fix.lat });
            // The fix's own match: inside the window when close enough, else anywhere.
            auto own = path.project(p, before - cfg.windowBackM,
                before + cfg.windowAheadM + sample.fix.accuracyM, before, [](int) { return true; });
            if (!own || own->distance > std::max(cfg.snapMinM, sample.fix.accuracyM * cfg.snapAccuracyFactor))
                own = path.project(p, -qInf(), qInf(), before, [](int) { return true; });
            QVERIFY(own);
            matched.push_back(own->s);
            behind.push_back(before - own->s);

            const RouteProgress progress = tracker.update(sample.fix, sample.fix.timestamp + 0.2);
            QVERIFY(!progress.isOffRoute());
            QVERIFY(!progress.frozen);
            if (progress.s < before - 1e-9) {
                ++backwardMoves;
                const size_t k = behind.size() - 1;
                QVERIFY2(k >= 2, "moved back on the first fixes");
                for (size_t j = k - 2; j <= k; ++j)
                    QVERIFY2(behind[j] > cfg.backwardMinM,
                        qPrintable(QString("fix %1 only %2 m behind").arg(j).arg(behind[j])));
                QVERIFY(std::abs(matched[k] - matched[k - 1]) < 10
                    && std::abs(matched[k - 1] - matched[k - 2]) < 10);
                QCOMPARE(progress.s, matched[k]);
            }
            // Walking back, progress follows only after three fixes beyond 8 m: it lags more.
            const double tolerance = walkBack ? 22 : 18; // corners are cut by noisy fixes
            if (!progress.arrived)
                QVERIFY2(std::abs(progress.s - sample.trueS) < tolerance,
                    qPrintable(QString("tracked %1, truly %2").arg(progress.s).arg(sample.trueS)));
            // Arrival exactly when allowed: under 5 m left, or within the door radius (8 m at
            // accuracy 5) of the destination with under 40 m left.
            const GuideXY door = path.xy(path.legs().back().coords.back());
            const double doorDistance = std::hypot(p.x - door.x, p.y - door.y);
            if (!progress.arrived) {
                QVERIFY(length - progress.s >= cfg.arrivalM);
                QVERIFY(doorDistance > cfg.arrivalRadiusMinM || length - progress.s >= 40);
            } else if (!arrivalTrueRemaining) {
                QVERIFY(doorDistance <= cfg.arrivalRadiusMinM
                    || length - std::max(before, own->s) < cfg.arrivalM);
                arrivalTrueRemaining = length - sample.trueS;
            }
        }
        QVERIFY(tracker.progress().arrived);
        QCOMPARE(tracker.progress().s, length);
        QCOMPARE(tracker.progress().stepIndex, 5);
        // Arrival fires on the tracked distance (under 5 m) or at the door (8 m radius at
        // accuracy 5 m); with 3 m of noise the walker is then truly close to the end.
        QVERIFY2(*arrivalTrueRemaining <= cfg.arrivalRadiusMinM + 3 * 3.0,
            qPrintable(QString::number(*arrivalTrueRemaining)));
        if (walkBack)
            QVERIFY(backwardMoves >= 1); // walking back 40 m is followed, after evidence
    }

    // A 30 m detour: the route counts as left exactly when the current streak of fixes more
    // than 15 m from the route has 3 fixes spanning at least 5 s, dated to its first fix.
    void detour_data()
    {
        QTest::addColumn<uint64_t>("seed");
        for (uint64_t seed = 100; seed < 110; ++seed)
            QTest::addRow("seed %d", int(seed)) << seed;
    }

    void detour()
    {
        QFETCH(uint64_t, seed);
        const Polyline route { { { 0, 0 }, { 200, 0 } } };
        const GuidePath path = pathOf(route);
        // The walker leaves the route at 60 m, goes 30 m north, waits, comes back.
        const Polyline walk { { { 0, 0 }, { 60, 0 }, { 60, 30 }, { 60, 30 }, { 60, 0 }, { 200, 0 } } };
        std::vector<Sample> samples = replay(walk, { 60, 90 }, 3.0, seed, 20);
        const auto back = replay(walk, { walk.length() }, 3.0, seed + 1000, 0);
        for (const Sample &s : back)
            if (s.trueS > 90)
                samples.push_back(
                    { s.trueS, GuideFix(s.fix.lon, s.fix.lat, L1, 5, samples.back().fix.timestamp + 1) });

        RouteProgressTracker tracker(path);
        std::optional<double> streakStart;
        int streakFixes = 0;
        bool everLeft = false;
        bool backOn = false;
        for (const Sample &sample : samples) {
            const GuideXY p = path.xy({ sample.fix.lon, sample.fix.lat });
            const auto nearest
                = path.project(p, -qInf(), qInf(), tracker.progress().s, [](int) { return true; });
            const bool off = nearest->distance > 15;
            if (off) {
                if (!streakStart)
                    streakStart = sample.fix.timestamp;
                ++streakFixes;
            } else {
                streakStart.reset();
                streakFixes = 0;
            }
            const bool shouldBeLeft = off && streakFixes >= 3 && sample.fix.timestamp - *streakStart >= 5;
            const RouteProgress progress = tracker.update(sample.fix, sample.fix.timestamp);
            QCOMPARE(progress.isOffRoute(), shouldBeLeft);
            if (shouldBeLeft)
                QCOMPARE(*progress.offRouteSince, *streakStart);
            if (sample.trueS < 60 - 10)
                QVERIFY(!progress.isOffRoute());
            everLeft |= progress.isOffRoute();
            backOn |= everLeft && !progress.isOffRoute();
        }
        QVERIFY(everLeft);
        QVERIFY(backOn);
        QVERIFY(tracker.progress().arrived);
    }

    // Fixes 30 m off a corridor at the given times; the index of the fix that first reports
    // the route as left (-1: none).
    void offRouteStreak_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<int>("leftAt");
        QTest::newRow("1 Hz: sixth fix, 5 s") << QList<double> { 0, 1, 2, 3, 4, 5, 6 } << 5;
        QTest::newRow("2.5 s apart: third fix") << QList<double> { 0, 2.5, 5 } << 2;
        QTest::newRow("5 s but two fixes") << QList<double> { 0, 6 } << -1;
        QTest::newRow("3 fixes in 4.9 s") << QList<double> { 0, 2, 4.9 } << -1;
    }

    void offRouteStreak()
    {
        QFETCH(QList<double>, times);
        QFETCH(int, leftAt);
        RouteProgressTracker tracker(corridor(200));
        for (int i = 0; i < times.size(); ++i) {
            const RouteProgress p = tracker.update(fixAt(50, 30, L1, 5, times[i]));
            QCOMPARE(p.isOffRoute(), leftAt >= 0 && i >= leftAt);
            QVERIFY(std::abs(*p.distanceFromRoute - 30) < 1e-6);
            if (p.isOffRoute())
                QCOMPARE(*p.offRouteSince, times[0]);
            QCOMPARE(p.s, 0.0);
        }
    }

    void nearFixEndsStreakWithoutMoving()
    {
        RouteProgressTracker tracker(corridor(200));
        for (double t : { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0 })
            tracker.update(fixAt(50, 30, L1, 5, t));
        QVERIFY(tracker.progress().isOffRoute());
        const RouteProgress p = tracker.update(fixAt(50, 12, L1, 5, 6));
        QVERIFY(!p.isOffRoute());
        QCOMPARE(p.s, 0.0);
        QVERIFY(std::abs(*p.distanceFromRoute - 12) < 1e-6);
        // The streak starts again from scratch.
        for (double t : { 7.0, 8.0, 9.0, 10.0, 11.0 })
            QVERIFY(!tracker.update(fixAt(50, 30, L1, 5, t)).isOffRoute());
        QVERIFY(tracker.update(fixAt(50, 30, L1, 5, 12)).isOffRoute());
    }

    void frozenFixes_data()
    {
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<double>("timestamp");
        QTest::addColumn<double>("now"); // NaN: no current time given
        QTest::addColumn<bool>("frozen");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("accuracy 30") << 0.0 << 30.0 << 100.0 << nan << true;
        QTest::newRow("accuracy infinite") << 0.0 << qInf() << 100.0 << nan << true;
        QTest::newRow("accuracy 25 is usable") << 0.0 << 25.0 << 100.0 << nan << false;
        QTest::newRow("31 s old") << 0.0 << 5.0 << 100.0 << 131.0 << true;
        QTest::newRow("30 s old is usable") << 0.0 << 5.0 << 100.0 << 130.0 << false;
        QTest::newRow("old but no current time") << 0.0 << 5.0 << 100.0 << nan << false;
        QTest::newRow("negative accuracy counts 0") << 0.0 << -3.0 << 100.0 << nan << false;
        QTest::newRow("NaN accuracy counts 0") << 0.0 << nan << 100.0 << nan << false;
        QTest::newRow("longitude NaN") << nan << 5.0 << 100.0 << nan << true;
        QTest::newRow("timestamp infinite") << 0.0 << 5.0 << qInf() << nan << true;
    }

    void frozenFixes()
    {
        QFETCH(double, lon);
        QFETCH(double, accuracy);
        QFETCH(double, timestamp);
        QFETCH(double, now);
        QFETCH(bool, frozen);
        RouteProgressTracker tracker(corridor(200));
        tracker.update(fixAt(20, 0, L1, 5, 90));
        const RouteProgress before = tracker.progress();
        GuideFix fix = fixAt(40, 0, L1, accuracy, timestamp);
        if (std::isnan(lon))
            fix.lon = lon;
        const RouteProgress p = tracker.update(fix, std::isnan(now) ? std::nullopt : std::optional(now));
        QCOMPARE(p.frozen, frozen);
        if (frozen) {
            RouteProgress expected = before;
            expected.frozen = true;
            QCOMPARE(p, expected); // nothing else changes
            QVERIFY(!tracker.update(fixAt(41, 0, L1, 5, 101)).frozen);
        } else {
            QVERIFY(std::abs(p.s - 40) < 1e-6);
        }
    }

    // Fixes along a corridor (x in metres, all level 1, accuracy 5): s after each.
    void alongTheRoute_data()
    {
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("forward 20 m at once") << QList<double> { 20, 40 } << QList<double> { 20, 40 };
        QTest::newRow("6 m behind ignored") << QList<double> { 40, 34 } << QList<double> { 40, 40 };
        QTest::newRow("20 m behind needs three fixes")
            << QList<double> { 20, 40, 20, 21, 19 } << QList<double> { 20, 40, 40, 40, 19 };
        QTest::newRow("inconsistent backward fixes never move")
            << QList<double> { 20, 40, 20, 31, 20, 31 } << QList<double> { 20, 40, 40, 40, 40, 40 };
        QTest::newRow("far ahead needs two fixes (global match)")
            << QList<double> { 100, 101, 102 } << QList<double> { 0, 101, 102 };
    }

    void alongTheRoute()
    {
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, expected);
        RouteProgressTracker tracker(corridor(200));
        for (int i = 0; i < xs.size(); ++i) {
            const double s = tracker.update(fixAt(xs[i], 1, L1, 5, i)).s;
            QVERIFY2(std::abs(s - expected[i]) < 1e-6, qPrintable(QString("fix %1: s %2").arg(i).arg(s)));
        }
    }

    void otherLevelAheadNeedsSecondFix()
    {
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg("1", "stairs", line({ { 30, 0 }, { 30, 2 } })),
                                 GuideLeg("2", "corridor", line({ { 30, 2 }, { 80, 2 } })) },
            {});
        RouteProgressTracker tracker(path);
        QCOMPARE(tracker.update(fixAt(36, 2, "2", 5, 0)).s, 0.0);
        const RouteProgress p = tracker.update(fixAt(36, 2, "2", 5, 1));
        QVERIFY(p.s >= path.legStart()[2]);
        QCOMPARE(p.activeLevelId, std::optional<QString>("2"));
    }

    // Fixes 1 m into the route reporting the floor a lift reaches, once a second: the fix (by
    // index) that moves progress past the lift, -1 for none. Beyond the snap radius (10 m) of
    // the lift the floor must be held as long as walking there takes at 2 m/s: 9.5 s from 29 m,
    // 36.5 s from 83 m.
    void reportedLiftLevel_data()
    {
        QTest::addColumn<double>("liftAt");
        QTest::addColumn<int>("fixes");
        QTest::addColumn<int>("jumpsAt");
        QTest::newRow("lift 8 m ahead: second fix") << 8.0 << 3 << 1;
        QTest::newRow("lift 30 m ahead: two fixes move nothing") << 30.0 << 3 << -1;
        QTest::newRow("lift 30 m ahead: held 10 s") << 30.0 << 12 << 10;
        QTest::newRow("lift 84 m ahead (accuracy + 80): held 37 s") << 84.0 << 40 << 37;
        QTest::newRow("lift 100 m ahead") << 100.0 << 60 << -1;
    }

    void reportedLiftLevel()
    {
        QFETCH(double, liftAt);
        QFETCH(int, fixes);
        QFETCH(int, jumpsAt);
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { liftAt, 0 } })),
                                 GuideLeg("1", "lift", line({ { liftAt, 0 }, { liftAt, 0 } })),
                                 GuideLeg("3", "corridor", line({ { liftAt, 0 }, { liftAt, 50 } })) },
            {});
        RouteProgressTracker tracker(path);
        for (int i = 0; i < fixes; ++i) {
            const RouteProgress p = tracker.update(fixAt(1, 0, "3", 5, i));
            if (jumpsAt >= 0 && i >= jumpsAt)
                QVERIFY2(p.s >= path.legStart()[2], qPrintable(QString("fix %1: s %2").arg(i).arg(p.s)));
            else
                QVERIFY2(p.s == 0.0, qPrintable(QString("fix %1: s %2").arg(i).arg(p.s)));
        }
    }

    // A corridor on floor 0 to stairs at x = 100 (4 m of flight), then floor 1 heading north.
    // Fixes (x, y, reported floor) once a second, accuracy 5 m: s after each.
    void reportedFloorNeedsReach_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("two-fix blip upstairs 40 m from the stairs")
            << QList<QPointF> { { 20, 0 }, { 40, 0 }, { 60, 0 }, { 60, 0 }, { 60, 0 }, { 60, 0 }, { 61, 0 } }
            << QStringList { "0", "0", "0", "1", "1", "0", "0" }
            << QList<double> { 20, 40, 60, 60, 60, 60, 61 };
        // Upstairs the positions are still rough (10 and 11 m from the upper corridor, beyond
        // the snap radius) but next to the stairs: the reported floor alone moves progress.
        QTest::newRow("stairs climbed: followed on the second fix upstairs")
            << QList<QPointF> { { 20, 0 }, { 40, 0 }, { 60, 0 }, { 80, 0 }, { 100, 0 }, { 102, -6 },
                   { 101, -7 }, { 100, 6 } }
            << QStringList { "0", "0", "0", "0", "0", "1", "1", "1" }
            << QList<double> { 20, 40, 60, 80, 100, 100, 104, 106 };
    }

    void reportedFloorNeedsReach()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QStringList, levels);
        QFETCH(QList<double>, expected);
        const GuidePath path({ GuideLeg("0", "corridor", line({ { 0, 0 }, { 100, 0 } })),
                                 GuideLeg("0", "stairs", line({ { 100, 0 }, { 100, 4 } })),
                                 GuideLeg("1", "corridor", line({ { 100, 4 }, { 100, 60 } })) },
            {});
        RouteProgressTracker tracker(path);
        for (int i = 0; i < points.size(); ++i) {
            const double s = tracker.update(fixAt(points[i].x(), points[i].y(), levels[i], 5, i)).s;
            QVERIFY2(std::abs(s - expected[i]) < 1e-6, qPrintable(QString("fix %1: s %2").arg(i).arg(s)));
        }
    }

    // Two fixes at the foot of the stairs or lift report the floor above, close enough to be
    // believed; the fixes that follow stay on the floor below and bring progress back on the
    // third, although they lie only 3 or 4 m behind it.
    void believedBlipComesBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("flight"); // horizontal run of the vertical leg
        QTest::newRow("lift") << "lift" << 0.0;
        QTest::newRow("stairs") << "stairs" << 4.0;
    }

    void believedBlipComesBack()
    {
        QFETCH(QString, kind);
        QFETCH(double, flight);
        const GuidePath path({ GuideLeg("0", "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg("0", kind, line({ { 30, 0 }, { 30, flight } })),
                                 GuideLeg("2", "corridor", line({ { 30, flight }, { 30, flight + 40 } })) },
            {});
        RouteProgressTracker tracker(path);
        tracker.update(fixAt(25, 0, "0", 5, 0));
        tracker.update(fixAt(30, 0, "0", 5, 1));
        tracker.update(fixAt(30, 0, "2", 5, 2));
        QCOMPARE(tracker.update(fixAt(30, 0, "2", 5, 3)).s, path.legStart()[2]); // believed
        QCOMPARE(tracker.update(fixAt(30, 0, "0", 5, 4)).s, path.legStart()[2]);
        QCOMPARE(tracker.update(fixAt(30, 0, "0", 5, 5)).s, path.legStart()[2]);
        const RouteProgress back = tracker.update(fixAt(30, 0, "0", 5, 6));
        QCOMPARE(back.s, 30.0);
        QCOMPARE(back.activeLevelId, std::optional<QString>("0"));
        QVERIFY(back.levelChange); // the stairs or lift are ahead again
    }

    void levelLessFixesLeaveStreakAlone()
    {
        RouteProgressTracker tracker(corridor(200));
        tracker.update(fixAt(50, 30, L1, 5, 0));
        tracker.update(fixAt(50, 30, L1, 5, 1));
        for (double t = 2; t <= 10; t += 1) {
            const RouteProgress p = tracker.update(fixAt(t < 6 ? 50 : 0, t < 6 ? 30 : 0, {}, 5, t));
            QVERIFY(!p.isOffRoute());
            QVERIFY(!p.distanceFromRoute); // an indoor route offers nothing to a fix without level
        }
        // Third off fix of the same streak, 11 s after its first: the route counts as left.
        const RouteProgress p = tracker.update(fixAt(50, 30, L1, 5, 11));
        QVERIFY(p.isOffRoute());
        QCOMPARE(*p.offRouteSince, 0.0);
    }

    void outdoorLegsMatchLevelLessFixes()
    {
        const GuidePath path({ GuideLeg("OUT", "outdoor", line({ { 0, 0 }, { 50, 0 } })),
                                 GuideLeg("1", "corridor", line({ { 50, 0 }, { 100, 0 } })) },
            {});
        RouteProgressTracker tracker(path);
        QVERIFY(std::abs(tracker.update(fixAt(20, 0, {}, 5, 0)).s - 20) < 1e-6);
        // An indoor fix while outdoors matches its own level and outdoor legs.
        QVERIFY(std::abs(tracker.update(fixAt(30, 0, L1, 5, 1)).s - 30) < 1e-6);
    }

    // Routes that end with their stair or lift run (the destination lies just past its top),
    // walked faithfully once a second at accuracy 5 m: along the corridor on floor 0, a wait
    // at the foot, the climb or ride while the positioning still reports floor 0, then on the
    // destination floor to the destination point and a wait there. Arrival comes on the
    // destination floor within the arrival radius (8 m) of the destination point and not
    // before; no fix counts as leaving the route. Blips: two fixes on the destination floor
    // while waiting at the foot, or one fix on floor 0 just after reaching the top.
    void endsOnAnotherFloor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("flight"); // horizontal run of the vertical leg
        QTest::addColumn<double>("beyond"); // destination point past its top
        QTest::addColumn<QString>("blip");
        const struct
        {
            const char *name;
            const char *kind;
            const char *to;
            double flight;
            double beyond;
        } routes[] = { { "stairs up", "stairs", "1", 4, 2 }, { "stairs down", "stairs", "-1", 4, 2 },
            { "lift", "lift", "2", 0, 0 } };
        for (const auto &r : routes) {
            for (const char *blip : { "", "foot", "head" }) {
                QTest::addRow("%s%s%s", r.name, *blip ? ", blip at the " : "", blip)
                    << r.kind << r.to << r.flight << r.beyond << blip;
            }
        }
        QTest::newRow("stairs up, destination 20 m past the top") << "stairs"
                                                                  << "1" << 4.0 << 20.0 << "";
    }

    void endsOnAnotherFloor()
    {
        QFETCH(QString, kind);
        QFETCH(QString, to);
        QFETCH(double, flight);
        QFETCH(double, beyond);
        QFETCH(QString, blip);
        const QString from = QStringLiteral("0");
        const double doorY = flight + beyond;
        const QString icon = kind == "lift" ? "lift" : to == "-1" ? "stairs-down" : "stairs-up";
        const GuidePath path({ GuideLeg(from, "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg(from, kind, line({ { 30, 0 }, { 30, flight }, { 30, doorY } })) },
            { GuideStep("Head east", from, 30.0, {}, "straight"),
                GuideStep("Take the " + kind + " to floor " + to, from, {}, {}, icon),
                GuideStep("Arrive at Room", to, 0.0, {}, "arrive") });

        struct Walked
        {
            double x, y;
            QString level; // as reported
            bool arrivedThere; // truly on the destination floor
        };
        std::vector<Walked> walk;
        for (double x = 0; x < 30; x += 1.2)
            walk.push_back({ x, 0, from, false });
        for (int i = 0; i < 4; ++i)
            walk.push_back({ 30, 0, blip == "foot" && (i == 1 || i == 2) ? to : from, false });
        const int runFixes = flight > 0 ? int(flight) : 6; // 1 m/s up the flight, or a 6 s ride
        for (int i = 1; i <= runFixes; ++i)
            walk.push_back({ 30, flight * i / runFixes, from, false });
        for (int i = 0; i < int(std::ceil(beyond / 1.2)) + 5; ++i)
            walk.push_back(
                { 30, std::min(flight + 1.2 * i, doorY), blip == "head" && i == 1 ? from : to, true });

        RouteProgressTracker tracker(path);
        QCOMPARE(tracker.endLevel(), std::optional<QString>(to));
        bool arrived = false;
        bool announced = false;
        for (size_t i = 0; i < walk.size(); ++i) {
            const Walked &w = walk[i];
            const RouteProgress p = tracker.update(fixAt(w.x, w.y, w.level, 5, double(i)));
            const QString where
                = QString("fix %1 at (%2, %3) on floor %4").arg(i).arg(w.x).arg(w.y).arg(w.level);
            QVERIFY2(!p.isOffRoute(), qPrintable(where));
            if (p.levelChange && !w.arrivedThere) {
                // The run ahead is announced with the floor it reaches.
                QCOMPARE(p.levelChange->toLevelId, std::optional<QString>(to));
                announced = true;
            }
            if (p.arrived && !arrived) {
                arrived = true;
                QVERIFY2(w.arrivedThere, qPrintable("arrived early: " + where));
                QVERIFY2(std::hypot(w.x - 30, w.y - doorY) <= tracker.config().arrivalRadiusMinM,
                    qPrintable(where));
            }
        }
        QVERIFY2(arrived, "never arrived");
        QVERIFY(announced);
    }

    void arrivalNeedsDestinationLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("level 1") << "1" << false;
        QTest::newRow("level 2") << "2" << true;
    }

    void arrivalNeedsDestinationLevel()
    {
        QFETCH(QString, level);
        QFETCH(bool, arrives);
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg("1", "stairs", line({ { 30, 0 }, { 30, 1 } })),
                                 GuideLeg("2", "corridor", line({ { 30, 1 }, { 60, 1 } })) },
            {});
        RouteProgressTracker tracker(path);
        tracker.update(fixAt(20, 0, "1", 5, 0));
        tracker.update(fixAt(30, 1, "2", 5, 1));
        tracker.update(fixAt(45, 1, "2", 5, 2));
        QVERIFY(!tracker.progress().arrived);
        const RouteProgress p = tracker.update(fixAt(56, 1, level, 5, 3)); // 4 m before the end
        QCOMPARE(p.arrived, arrives);
        if (arrives) {
            QCOMPARE(p.s, path.length());
            QCOMPARE(p.remainingM, 0.0);
            // Arrived is final.
            QCOMPARE(tracker.update(fixAt(0, 0, "2", 5, 4)), p);
            QCOMPARE(tracker.advanceManually(), p);
        }
    }

    // A route that loops back: the fix lies 9 m from the destination point while its own
    // match stays 1 m behind the user (accuracy 20 m: radius 10 m).
    void arrivalAtTheDoor_data()
    {
        QTest::addColumn<double>("loopNorth");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("35 m left, radius 10") << 12.0 << 20.0 << true;
        QTest::newRow("45 m left") << 17.0 << 20.0 << false;
        QTest::newRow("35 m left, accuracy 5: radius 8") << 12.0 << 5.0 << false;
    }

    void arrivalAtTheDoor()
    {
        QFETCH(double, loopNorth);
        QFETCH(double, accuracy);
        QFETCH(bool, arrives);
        const GuidePath path(
            { GuideLeg("1", "corridor",
                line({ { 0, 0 }, { 60, 0 }, { 60, loopNorth }, { 50, loopNorth }, { 50, -1 } })) },
            {});
        RouteProgressTracker tracker(path);
        tracker.update(fixAt(30, 0, L1, 5, 0));
        tracker.update(fixAt(60, 0, L1, 5, 1));
        QVERIFY(std::abs(tracker.progress().s - 60) < 1e-6);
        const RouteProgress p = tracker.update(fixAt(59, -1, L1, accuracy, 2));
        QCOMPARE(p.arrived, arrives);
        QCOMPARE(p.s, arrives ? path.length() : 60.0);
    }

    // derive: which step is current at s.
    void currentStep_data()
    {
        QTest::addColumn<QString>("firstIcon");
        QTest::addColumn<double>("s");
        QTest::addColumn<int>("step");
        // Anchors: 0, 30 (lift leg start), 33 (after the lift), arrive at the end (63).
        QTest::newRow("lead of 3 m before the lift") << "lift" << 27.1 << 1;
        QTest::newRow("before the lead") << "lift" << 26.9 << 0;
        QTest::newRow("after a lift: no lead, 2 m before") << "lift" << 31.0 << 1;
        QTest::newRow("after a lift: at the anchor") << "lift" << 33.0 << 2;
        QTest::newRow("arrive by its lead") << "lift" << 60.1 << 3;
        QTest::newRow("arrive before its lead") << "lift" << 59.9 << 2;
    }

    void currentStep()
    {
        QFETCH(QString, firstIcon);
        QFETCH(double, s);
        QFETCH(int, step);
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg("1", "lift", line({ { 30, 0 }, { 30, 0 } })),
                                 GuideLeg("3", "corridor", line({ { 30, 0 }, { 60, 0 } })) },
            { GuideStep("Walk", {}, 30.0, {}, "straight"), GuideStep("Take the lift", {}, {}, {}, firstIcon),
                GuideStep("Walk", {}, 30.0, {}, "straight"), GuideStep("Arrive", {}, {}, {}, "arrive") });
        const std::vector<double> anchors { 0, 30, 33, 63 };
        for (size_t i = 0; i < anchors.size(); ++i)
            QVERIFY(std::abs(path.stepAnchors()[i] - anchors[i]) < 1e-6);
        const RouteProgressTracker tracker(path);
        const RouteProgress p = tracker.derive(tracker.progress(), s);
        QCOMPARE(p.stepIndex, step);
        if (step + 1 < int(path.steps().size()))
            QVERIFY(std::abs(*p.distToNextManeuver - (path.stepAnchors()[size_t(step) + 1] - s)) < 1e-9);
        else
            QVERIFY(!p.distToNextManeuver); // nothing after the last step
    }

    // An "arrive" step anchored early (by its start distance) shows only in the last 8 m.
    void arriveShowsLate()
    {
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 100, 0 } })) },
            { GuideStep("Walk", {}, {}, 0.0), GuideStep("Arrive", {}, {}, 10.0, "arrive") }, 100.0);
        const RouteProgressTracker tracker(path);
        QCOMPARE(tracker.derive(tracker.progress(), 50).stepIndex, 0);
        QCOMPARE(tracker.derive(tracker.progress(), 91.9).stepIndex, 0);
        QCOMPARE(tracker.derive(tracker.progress(), 92.1).stepIndex, 1);
    }

    void levelChangeAhead()
    {
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg("1", "elevator", line({ { 30, 0 }, { 30, 0 } })),
                                 GuideLeg("2", "lift", line({ { 30, 0 }, { 30, 0 } })),
                                 GuideLeg("4", "corridor", line({ { 30, 0 }, { 60, 0 } })) },
            {});
        const RouteProgressTracker tracker(path);
        QVERIFY(!tracker.derive(tracker.progress(), 17).levelChange); // 13 m ahead
        const auto soon = tracker.derive(tracker.progress(), 18.1).levelChange;
        QVERIFY(soon);
        QCOMPARE(soon->kind, QString("lift")); // "elevator" is written "lift"
        QCOMPARE(soon->toLevelId, std::optional<QString>("4")); // past both vertical legs
        QVERIFY(std::abs(soon->distanceM - 11.9) < 1e-6);
        const auto on = tracker.derive(tracker.progress(), 31).levelChange;
        QCOMPARE(on, GuideLevelChange("lift", QString("4"), 0));
        QVERIFY(!tracker.derive(tracker.progress(), 40).levelChange);
    }

    void advanceManually()
    {
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 100, 0 } })) },
            { GuideStep("a", {}, 40.0), GuideStep("b", {}, 40.0), GuideStep("c", {}, 20.0),
                GuideStep("Arrive", {}, {}, {}, "arrive") });
        RouteProgressTracker tracker(path);
        tracker.update(fixAt(60, 0, L1, 5, 0));
        tracker.update(fixAt(61, 0, L1, 5, 1));
        double previous = tracker.progress().s;
        int previousStep = tracker.progress().stepIndex;
        QCOMPARE(previousStep, 1);
        const RouteProgress next = tracker.advanceManually();
        QCOMPARE(next.s, 80.0);
        QCOMPARE(next.stepIndex, 2);
        QVERIFY(!next.arrived);
        const RouteProgress last = tracker.advanceManually(); // the next step is "arrive"
        QVERIFY(last.s >= previous);
        QCOMPARE(last.s, 100.0);
        QVERIFY(last.arrived);
        QCOMPARE(last.stepIndex, 3);
    }

    void emptyPath_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("destination level") << "1" << true;
        QTest::newRow("other level") << "2" << false;
    }

    void emptyPath()
    {
        QFETCH(QString, level);
        QFETCH(bool, arrives);
        RouteProgressTracker tracker(GuidePath({ GuideLeg("1", "corridor", {}) }, { GuideStep("Go") }));
        QCOMPARE(tracker.progress().remainingM, 0.0);
        const RouteProgress p = tracker.update(fixAt(3, 4, level, 5, 0));
        QCOMPARE(p.arrived, arrives);
        QVERIFY(!p.distanceFromRoute);
        RouteProgressTracker none(GuidePath {});
        QVERIFY(none.update(fixAt(3, 4, level, 5, 0)).arrived); // no legs: any level arrives
    }
};

QTEST_GUILESS_MAIN(TstRouteProgressTracker)
#include "tst_routeprogresstracker.moc"
