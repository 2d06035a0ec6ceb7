// SPDX-License-Identifier: MIT
// Route polyline: construction, points along the route, slices and projections.
#include "contribute/records/contributemission.h"
#include "contribute/records/routepolyline.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using namespace qvn;

using Points = std::vector<RoutePoint>;

namespace {

// Checks the geometry of a walking route: dropping near-duplicate points, finding a point by its
// distance along the route, cutting slices, and projecting positions onto it. Small tables use
// routes whose lengths can be worked out by hand. A randomised test then holds the projection
// against brute-force sampling, relying on the route's kept points and cumulative lengths. This
// helper turns points into text so that a failed comparison is readable.
QString shownPoints(const Points &points)
{
    QStringList parts;
    for (const RoutePoint &p : points)
        parts.append(QStringLiteral("(%1,%2)").arg(p.x).arg(p.y));
    return parts.join(u' ');
}

// Only the coordinates are set; the other checkpoint fields keep their defaults.
ContributeCheckpoint stopAt(double x, double y)
{
    ContributeCheckpoint stop;
    stop.x = x;
    stop.y = y;
    return stop;
}

} // namespace

class TestRoutePolyline : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        // Even without points the cumulative list holds a single 0, and lookups answer with the
        // origin or nothing instead of failing.
        const RoutePolyline empty(Points {});
        QVERIFY(empty.points().empty());
        QCOMPARE(empty.cumulative(), std::vector<double> { 0.0 });
        QCOMPARE(empty.pointAt(4), (RoutePoint { 0, 0 }));
        QVERIFY(empty.slice(0, 1).empty());

        // The second point lies too close to the first and is dropped. The remaining leg of 3 by 4
        // has length 5, hence the cumulative values 0 and 5.
        const RoutePolyline near(Points { { 0, 0 }, { 0, 0.0000005 }, { 3, 4 } });
        QCOMPARE(shownPoints(near.points()), QStringLiteral("(0,0) (3,4)"));
        QCOMPARE(near.cumulative(), (std::vector<double> { 0, 5 }));
        // Compared with the last kept point, not the input neighbour: creeping points drop too.
        const RoutePolyline creeping(Points { { 0, 0 }, { 0, 0.0000006 }, { 0, 0.0000012 } });
        // The second point is 0.0000006 from the first and goes; the third is 0.0000012 from the
        // first and stays. Measured against its dropped neighbour, the third would go too.
        QCOMPARE(creeping.points().size(), size_t(2));
    }

    void pointAt_data()
    {
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The route is 5 long, so 2.5 lies halfway along it, at (1.5, 2).
        QTest::newRow("inside") << 2.5 << 1.5 << 2.0;
        // Distances outside the route are clamped to its ends.
        QTest::newRow("before") << -1.0 << 0.0 << 0.0;
        QTest::newRow("beyond") << 7.0 << 3.0 << 4.0;
    }
    void pointAt()
    {
        QFETCH(double, s);
        QFETCH(double, x);
        QFETCH(double, y);
        const RoutePolyline route(Points { { 0, 0 }, { 3, 4 } });
        QCOMPARE(route.pointAt(s), (RoutePoint { x, y }));
    }

    void slice_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("expected");
        // Both ends are interpolated and the vertex at 2 between them is kept.
        QTest::newRow("1 to 4") << 1.0 << 4.0 << "(0,1) (0,2) (0,4)";
        // A slice that starts exactly on a vertex lists that vertex once.
        QTest::newRow("vertex at a") << 2.0 << 4.0 << "(0,2) (0,4)";
        QTest::newRow("empty") << 4.0 << 4.0 << "";
    }
    void slice()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, expected);
        const RoutePolyline route(Points { { 0, 0 }, { 0, 2 }, { 0, 5 } });
        QCOMPARE(shownPoints(route.slice(a, b)), expected);
    }

    void project_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("minS");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("distance");
        QTest::newRow("first segment") << 5.0 << 3.0 << 0.0 << 5.0 << 3.0;
        // The minimum of 12 rules out the first segment, which covers 0 to 10. On the second the
        // foot is (10, 3), which is 10 + 3 = 13 along the route and 5 away.
        QTest::newRow("first skipped") << 5.0 << 3.0 << 12.0 << 13.0 << 5.0;
        // On the second segment the nearest point is its start, at 10 along the route and so
        // before the minimum of 12. No segment counts, and the minimum comes back with distance 0.
        QTest::newRow("nothing after the minimum") << 5.0 << -3.0 << 12.0 << 12.0 << 0.0;
        // The route is only 20 long, yet the minimum of 25 is returned as it is, not clamped to
        // the end.
        QTest::newRow("beyond the end") << 1.0 << 1.0 << 25.0 << 25.0 << 0.0;
    }
    void project()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, minS);
        QFETCH(double, s);
        QFETCH(double, distance);
        const RoutePolyline route(Points { { 0, 0 }, { 10, 0 }, { 10, 10 } });
        QCOMPARE(route.project(x, y, minS), (RoutePolyline::Projection { s, distance }));
    }

    void positionsFollowTheWalk()
    {
        // The walk goes out and back, so the first and last stops share a place. The last must get
        // 20, not 0, which requires each search to respect the stops before it.
        const RoutePolyline route(Points { { 0, 0 }, { 10, 0 }, { 0, 0 } });
        QCOMPARE(route.positions({ stopAt(0, 0), stopAt(10, 0), stopAt(0, 0) }),
            (std::vector<double> { 0, 10, 20 }));
    }

    /// `project` against sampling every segment densely, on seeded random routes. The foot
    /// lies at or after the minimum and is never nearer than the nearest sample there; on the
    /// segments that lie wholly after the minimum no sample is nearer than the foot. (A
    /// segment that straddles the minimum counts only when its own foot lies after it; with
    /// no segment counting the answer is the minimum at distance 0.)
    void projectAgainstDenseSampling()
    {
        constexpr double kStep = 1e-3; // metres between samples
        // The fixed seed produces the same routes on every run, so a failing round can be
        // repeated.
        QRandomGenerator random(54);
        for (int round = 0; round < 40; ++round) {
            Points points;
            // The upper bound is exclusive, so a route has 2 to 9 points.
            const int n = 2 + int(random.bounded(8));
            for (int i = 0; i < n; ++i)
                points.push_back({ random.bounded(40.0) - 20, random.bounded(40.0) - 20 });
            const RoutePolyline route(points);
            const double x = random.bounded(60.0) - 30;
            const double y = random.bounded(60.0) - 30;
            // Reaching up to 5 past the end also exercises minimums that no segment can satisfy.
            const double minS = random.bounded(route.length() + 5);
            const auto projection = route.project(x, y, minS);
            // Infinity marks that no sample qualified, which the checks after the loops test for.
            double nearestAfter = INFINITY;
            double nearestOnWhole = INFINITY;
            const auto &kept = route.points();
            const auto &c = route.cumulative();
            for (size_t i = 0; i + 1 < kept.size(); ++i) {
                const double length = c[i + 1] - c[i];
                // Kept points lie apart, so the length is positive and there is at least one step
                // to divide by.
                const int steps = int(std::ceil(length / kStep));
                for (int k = 0; k <= steps; ++k) {
                    const double t = double(k) / steps;
                    if (c[i] + t * length < minS)
                        continue;
                    const double d = std::hypot(kept[i].x + t * (kept[i + 1].x - kept[i].x) - x,
                        kept[i].y + t * (kept[i + 1].y - kept[i].y) - y);
                    nearestAfter = std::min(nearestAfter, d);
                    // Only segments that start at or after the minimum count here; a straddling
                    // segment feeds nearestAfter alone.
                    if (c[i] >= minS)
                        nearestOnWhole = std::min(nearestOnWhole, d);
                }
            }
            // The round number is the failure message and tells which route went wrong.
            const QByteArray where = QByteArray::number(round);
            // No segment wholly after the minimum and the straddling one's foot before it:
            // nothing qualifies.
            if (std::isinf(nearestOnWhole) && projection == RoutePolyline::Projection { minS, 0 })
                continue;
            QVERIFY2(!std::isinf(nearestAfter), where);
            QVERIFY2(projection.s >= minS - 1e-9, where);
            const RoutePoint foot = route.pointAt(projection.s);
            // The two halves of the answer must agree: the point at s has to lie the reported
            // distance away.
            QVERIFY2(std::abs(std::hypot(foot.x - x, foot.y - y) - projection.distance) <= 1e-6, where);
            // Samples are at most kStep apart, so the true foot can be nearer than the closest
            // sample, but by no more than that step.
            QVERIFY2(projection.distance >= nearestAfter - kStep, where);
            QVERIFY2(projection.distance <= nearestOnWhole + kStep, where);
        }
    }
};

QTEST_GUILESS_MAIN(TestRoutePolyline)
#include "tst_routepolyline.moc"
