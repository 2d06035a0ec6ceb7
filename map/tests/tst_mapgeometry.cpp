// SPDX-License-Identifier: MIT
// Map geometry: the documented edge cases, areas and hulls against Boost.Geometry on random
// rings, label points against their promises, bearings of turned rectangles, and positions
// off the globe.
#include "map/mapgeometry.h"

#include <QRandomGenerator>
#include <QtTest>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <cmath>
#include <numbers>
#include <set>

using namespace qvn;
namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BRing = bg::model::ring<BPoint, true, false>; // open ring: last point joins the first

namespace {

constexpr double kDeg = std::numbers::pi / 180;

/// A point `east`/`north` metres from `origin` (the same local metres the geometry uses).
NavLonLat offset(NavLonLat origin, double east, double north)
{
    // A degree of longitude shrinks with the cosine of the latitude: at 47° it is about 75,920 m,
    // so 10 m east adds about 0.000132°. The cosine comes from the origin alone, so points offset
    // from one origin keep straight lines straight and right angles right.
    return { origin.lon + east / (111320 * std::cos(origin.lat * kDeg)), origin.lat + north / 111132 };
}

NavRing rectangle(NavLonLat centre, double width, double height, double turnDegrees, bool closed)
{
    const double c = std::cos(turnDegrees * kDeg), s = std::sin(turnDegrees * kDeg);
    NavRing ring;
    // South-west, south-east, north-east, north-west: the ring runs counter-clockwise whatever the
    // turn.
    const std::pair<double, double> corners[] { { -width / 2, -height / 2 }, { width / 2, -height / 2 },
        { width / 2, height / 2 }, { -width / 2, height / 2 } };
    for (const auto &[x, y] : corners)
        ring.append(offset(centre, x * c - y * s, x * s + y * c));
    if (closed)
        ring.append(ring.first());
    return ring;
}

/// A random star-shaped ring about `centre`: simple, counter-clockwise, radius 5..60 m.
NavRing randomRing(QRandomGenerator &random, NavLonLat centre, int points)
{
    QList<double> angles;
    for (int i = 0; i < points; ++i)
        angles.append(random.bounded(360.0));
    // Rising angles take the ring round the centre in one sweep. In the order drawn, edges would
    // cross and the enclosed area would no longer be well defined.
    std::sort(angles.begin(), angles.end());
    NavRing ring;
    for (double a : angles) {
        const double r = 5 + random.bounded(55.0);
        ring.append(offset(centre, r * std::cos(a * kDeg), r * std::sin(a * kDeg)));
    }
    return ring;
}

// Leaving out heightM or zM makes a level without that measurement, which is how the fallback
// spacing is reached; an empty {} for heightM lets a row give zM alone.
VenueIndex::Level level(const QString &id, qint64 order, std::optional<double> heightM = std::nullopt,
    std::optional<double> zM = std::nullopt)
{
    VenueIndex::Level l;
    l.id = id;
    l.name = id;
    l.verticalOrder = order;
    l.heightM = heightM;
    l.zM = zM;
    return l;
}

NavFeature unitFeature(const QList<NavPolygon> &polygons)
{
    NavFeature f;
    f.kind = NavFeature::Kind::unit;
    f.polygons = polygons;
    return f;
}

// Compares rings by corner only: order, starting corner and repeats are lost. The doubles are
// matched exactly, so a hull has to hand back input points unchanged.
std::set<std::pair<double, double>> pointSet(const NavRing &ring)
{
    std::set<std::pair<double, double>> out;
    for (const NavLonLat &p : ring)
        out.insert({ p.lon, p.lat });
    return out;
}

const NavLonLat kAt47 { 7.44, 47.0 };

} // namespace

class TestMapGeometry : public QObject
{
    Q_OBJECT

private slots:
    void areaOfSquares()
    {
        const NavRing square = rectangle(kAt47, 10, 10, 0, true);
        QVERIFY(qAbs(MapGeometry::polygonsAreaM2({ { square } }) - 100) < 0.01);
        const NavRing hole = rectangle(kAt47, 2, 2, 0, true);
        // Later rings of a polygon are holes and are subtracted: 100 - 4 = 96. Swapping the two
        // rings, as further down, gives 4 - 100 = -96.
        QVERIFY(qAbs(MapGeometry::polygonsAreaM2({ { square, hole } }) - 96) < 0.01);
        QCOMPARE(MapGeometry::polygonsAreaM2({ { NavRing { kAt47, offset(kAt47, 5, 5) } } }), 0.0);
        // Holes larger than the outer ring are not clamped.
        QVERIFY(MapGeometry::polygonsAreaM2({ { hole, square } }) < -90);
    }

    void areaMatchesBoostGeometry()
    {
        // A fixed seed gives the same 200 rings on each run, so a failing round number can be
        // looked up again.
        QRandomGenerator random(19);
        for (int round = 0; round < 200; ++round) {
            const NavRing ring = randomRing(
                random, { 7 + random.bounded(1.0), 46 + random.bounded(2.0) }, 3 + int(random.bounded(60)));
            // Projected as the area rule does: absolute, about the ring's mean latitude.
            double latSum = 0;
            for (const NavLonLat &p : ring)
                latSum += p.lat;
            const double kx = 111320 * std::cos(latSum / ring.size() * kDeg);
            BRing projected;
            for (const NavLonLat &p : ring)
                projected.push_back(BPoint(p.lon * kx, p.lat * 111132));
            // BRing is declared clockwise, so Boost gives a counter-clockwise ring a negative
            // area; the absolute value takes direction out of the comparison.
            const double expected = std::abs(bg::area(projected));
            const double got = MapGeometry::ringAreaM2(ring);
            // The tolerance is relative: a ring of 1000 m² may differ by 0.000001 m².
            QVERIFY2(std::abs(got - expected) <= 1e-9 * expected,
                qPrintable(QStringLiteral("round %1: %2 vs %3")
                               .arg(round)
                               .arg(got, 0, 'g', 17)
                               .arg(expected, 0, 'g', 17)));
        }
    }

    void hullMatchesBoostGeometry()
    {
        QRandomGenerator random(23);
        for (int round = 0; round < 200; ++round) {
            QList<NavLonLat> points;
            bg::model::multi_point<BPoint> boostPoints;
            const int n = 3 + int(random.bounded(80));
            for (int i = 0; i < n; ++i) {
                const NavLonLat p { 7.4 + random.bounded(0.01), 46.9 + random.bounded(0.01) };
                points.append(p);
                boostPoints.push_back(BPoint(p.lon, p.lat));
            }
            // Boost's default ring is clockwise and closed, unlike the hull under test, so the
            // corners go into a set, which also drops the repeated closing point.
            bg::model::ring<BPoint> boostHull;
            bg::convex_hull(boostPoints, boostHull);
            std::set<std::pair<double, double>> expected;
            for (const BPoint &p : boostHull)
                expected.insert({ p.x(), p.y() });
            const NavRing hull = MapGeometry::convexHull(points);
            QCOMPARE(pointSet(hull), expected);
            QCOMPARE(qsizetype(pointSet(hull).size()), hull.size()); // not closed, no repeats
            // Counter-clockwise: positive signed area.
            double twice = 0;
            for (qsizetype i = 0; i < hull.size(); ++i) {
                // The modulo joins the last corner to the first. The sum is twice the signed area;
                // degrees serve as well as metres, since scaling both axes by positive factors
                // keeps the sign.
                const NavLonLat &a = hull[i], &b = hull[(i + 1) % hull.size()];
                twice += a.lon * b.lat - b.lon * a.lat;
            }
            QVERIFY(twice > 0);
        }
    }

    void hullOfSquareAndCentre()
    {
        const QList<NavLonLat> points { { 1, 1 }, { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 } };
        // An exact list also fixes the starting corner and the direction: (0, 0) first, then
        // counter-clockwise. The centre (1, 1) lies inside and disappears.
        QCOMPARE(MapGeometry::convexHull(points), (NavRing { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }));
        const QList<NavLonLat> two { { 1, 1 }, { 0, 0 } };
        QCOMPARE(MapGeometry::convexHull(two), two);
    }

    void labelPointsKeepTheirPromises()
    {
        QRandomGenerator random(29);
        for (int round = 0; round < 60; ++round) {
            const NavLonLat centre { 7.44, 46.95 };
            const NavRing outer = randomRing(random, centre, 5 + int(random.bounded(40)));
            // The hole's farthest possible corner is about 2.83 + 2.12 = 4.95 m from the centre,
            // just within the smallest corner radius of 5 m. Edges between outer corners can pass
            // nearer, so some holes may touch or cross the outer ring.
            const NavRing hole = rectangle(offset(centre, random.bounded(4.0) - 2, random.bounded(4.0) - 2),
                3, 3, random.bounded(90.0), true);
            const NavPolygon polygon { outer, hole };
            const auto label = MapGeometry::polygonLabelPoint(polygon);
            QVERIFY(label);
            QVERIFY(MapGeometry::insideRing(outer, *label));
            QVERIFY(!MapGeometry::insideRing(hole, *label));
            const double labelDistance = MapGeometry::insideEdgeDistanceM(outer, polygon, *label);
            QVERIFY(labelDistance > 0);
            // The centroid is the simpler choice, so it sets the bar: where it lies in the room at
            // all, the label point must be at least as far from the edges. A centroid in the hole
            // or outside the ring sets none.
            const double centroidDistance
                = MapGeometry::insideEdgeDistanceM(outer, polygon, ringCentroid(outer));
            if (centroidDistance > 0)
                QVERIFY(labelDistance >= centroidDistance);
        }
    }

    void labelPointOfAURoomIsInAnArm()
    {
        // A U open to the north: two 4 m arms around a 6 m gap over a 4 m base.
        const NavLonLat sw { 7.44, 46.95 };
        // The centroid of this U is 7 m east and about 8.96 m north of the corner: (56 × 2 + 128 ×
        // 12) / 184. That is in the gap, so a label placed at the centroid would fail this test.
        const NavRing u { sw, offset(sw, 14, 0), offset(sw, 14, 20), offset(sw, 10, 20), offset(sw, 10, 4),
            offset(sw, 4, 4), offset(sw, 4, 20), offset(sw, 0, 20) };
        const auto label = MapGeometry::polygonLabelPoint({ u });
        QVERIFY(label);
        QVERIFY(MapGeometry::insideRing(u, *label));
        const NavRing gap = { offset(sw, 4, 4), offset(sw, 10, 4), offset(sw, 10, 20), offset(sw, 4, 20) };
        QVERIFY(!MapGeometry::insideRing(gap, *label));
        // Degenerate: all points on one line.
        QVERIFY(!MapGeometry::polygonLabelPoint({ { sw, offset(sw, 5, 0), offset(sw, 10, 0) } }));
        QVERIFY(!MapGeometry::polygonLabelPoint({}));
    }

    void largestPolygonLabelPoint()
    {
        const NavLonLat fallback { 1, 2 };
        QCOMPARE(MapGeometry::largestPolygonLabelPoint({}, fallback), fallback);
        const NavRing small = rectangle(kAt47, 4, 4, 0, true);
        const NavRing large = rectangle(offset(kAt47, 100, 0), 20, 20, 0, true);
        const NavLonLat label = MapGeometry::largestPolygonLabelPoint({ { small }, { large } }, fallback);
        QVERIFY(MapGeometry::insideRing(large, label));
        // A degenerate polygon has no label point: the fallback.
        QCOMPARE(MapGeometry::largestPolygonLabelPoint({ { { kAt47, kAt47, kAt47 } } }, fallback), fallback);
    }

    void bearingOfTurnedRectangles_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("turn"); // counter-clockwise, degrees
        QTest::addColumn<double>("bearing");
        // The bearing lays the long side across the screen. A side turned 30° counter-clockwise
        // from east points to compass 60°, and with 330° at the top the right-hand edge is 60°
        // too; a north-south side needs 90°.
        QTest::newRow("40 x 10") << 40.0 << 10.0 << 0.0 << 0.0;
        QTest::newRow("40 x 10 turned 30") << 40.0 << 10.0 << 30.0 << 330.0;
        QTest::newRow("10 x 40") << 10.0 << 40.0 << 0.0 << 90.0;
        for (double turn : { 7.0, 45.5, 61.3, 89.0, 91.0, 120.0, 150.2, 179.0 }) {
            // A rectangle looks the same after half a turn, so the bearing is folded into the
            // range above -90 up to 90. For 120, fmod gives -120, which becomes 60; for 45.5 it
            // stays -45.5 and ends as 314.5.
            double f = std::fmod(-turn, 180.0);
            if (f > 90)
                f -= 180;
            if (f <= -90)
                f += 180;
            QTest::addRow("60 x 20 turned %g", turn) << 60.0 << 20.0 << turn << std::fmod(f + 360, 360.0);
        }
    }
    void bearingOfTurnedRectangles()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, turn);
        QFETCH(double, bearing);
        const auto got = MapGeometry::principalBearing(rectangle(kAt47, width, height, turn, true));
        QVERIFY(got);
        QVERIFY(*got >= 0 && *got < 360);
        // The remainder takes the short way round the circle: 359.5 against 0 counts as 0.5, not
        // 359.5.
        const double difference = std::abs(std::remainder(*got - bearing, 360.0));
        QVERIFY2(difference <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(*got).arg(bearing)));
    }

    void bearingNeedsThreePoints()
    {
        QVERIFY(!MapGeometry::principalBearing({ kAt47, offset(kAt47, 10, 0) }));
    }

    void floorSlabs()
    {
        QVERIFY(MapGeometry::floorSlabs({ level("A", 0) }, std::nullopt).isEmpty());
        const auto sorted
            = MapGeometry::floorSlabs({ level("L2", 2), level("L0", 0), level("L1", 1) }, std::nullopt);
        QCOMPARE(sorted.size(), 3);
        QCOMPARE(sorted[0].levelId, QStringLiteral("L0"));
        QCOMPARE(sorted[2].levelId, QStringLiteral("L2"));

        // The chosen level stands apart and is thicker: 14.84 - 11 = 3.84, which is 1.2 times the
        // 3.2 of its neighbours. L2 starts at 16, clear of its top.
        const auto lifted = MapGeometry::floorSlabs({ level("L0", 0), level("L1", 1), level("L2", 2) }, "L1");
        QCOMPARE(lifted[0].base, 0.0);
        QCOMPARE(lifted[0].top, 3.2);
        QCOMPARE(lifted[1].base, 11.0);
        QVERIFY(qFuzzyCompare(lifted[1].top, 14.84));
        QVERIFY(lifted[1].current && !lifted[0].current && !lifted[2].current);
        QCOMPARE(lifted[2].base, 16.0);
        QVERIFY(qFuzzyCompare(lifted[2].top, 19.2));

        // Slab thickness is kept within limits: 0.5 is raised to 0.8 and 15 is cut to 4.
        const auto clamped
            = MapGeometry::floorSlabs({ level("L0", 0, 0.5), level("L1", 1, 15) }, std::nullopt);
        QVERIFY(qFuzzyCompare(clamped[0].top - clamped[0].base, 0.8));
        QCOMPARE(clamped[1].top - clamped[1].base, 4.0);
    }

    void levelBaseElevations_data()
    {
        QTest::addColumn<QList<VenueIndex::Level>>("levels");
        QTest::addColumn<QList<double>>("bases");
        QTest::newRow("zM steps fine") << QList { level("a", 0, {}, 400), level("b", 1, {}, 404),
            level("c", 2, {}, 408) } << QList<double> { 0, 4, 8 };
        // One step out of range discards zM for the whole stack: the good step of 4 goes too, and
        // levels are spaced evenly at 3.2.
        QTest::newRow("zM step of 16") << QList { level("a", 0, {}, 400), level("b", 1, {}, 404),
            level("c", 2, {}, 420) } << QList<double> { 0, 3.2, 6.4 };
        QTest::newRow("zM top only 0.5")
            << QList { level("a", 0, {}, 400), level("b", 1, {}, 400.5) } << QList<double> { 0, 3.2 };
        // A base is the sum of the limited heights below it: 0.8, then 0.8 + 12 = 12.8. The top
        // level has no height, which does no harm because nothing rests on it.
        QTest::newRow("heights clamped") << QList { level("a", 0, 0.5), level("b", 1, 15), level("c", 2) }
                                         << QList<double> { 0, 0.8, 12.8 };
        // When both heights are this small they are not used at all: the even spacing of 3.2
        // applies, not the limited value of 0.8.
        QTest::newRow("heights too small")
            << QList { level("a", 0, 0.5), level("b", 1, 0.1) } << QList<double> { 0, 3.2 };
    }
    void levelBaseElevations()
    {
        QFETCH(QList<VenueIndex::Level>, levels);
        QFETCH(QList<double>, bases);
        const QList<double> got = MapGeometry::levelBaseElevations(levels);
        QCOMPARE(got.size(), bases.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - bases[i]) < 1e-9, qPrintable(QString::number(got[i])));
    }

    void footprint()
    {
        QVERIFY(MapGeometry::floorFootprint({}).isEmpty());
        NavFeature poi;
        poi.kind = NavFeature::Kind::poi;
        poi.point = kAt47;
        QVERIFY(MapGeometry::floorFootprint({ poi }).isEmpty());
        // Two rooms sharing a wall (the shared corners differ below a millionth of a degree) and
        // a hole that must not count.
        const NavRing a { { 7.0, 46.0 }, { 7.001, 46.0 }, { 7.001, 46.001 }, { 7.0, 46.001 } };
        const NavRing b { { 7.0010000001, 46.0 }, { 7.002, 46.0 }, { 7.002, 46.001 },
            { 7.0010000001, 46.001 } };
        const NavRing hole { { 6.0, 45.0 }, { 6.1, 45.0 }, { 6.1, 45.1 } };
        const NavRing hull
            = MapGeometry::floorFootprint({ unitFeature({ { a, hole } }), unitFeature({ { b } }) });
        // The corners at 7.001 lie on the straight edges between the outer corners and so drop
        // out. Had the hole counted, its corner at (6, 45) would have pulled the hull south-west.
        QCOMPARE(hull, (NavRing { { 7.0, 46.0 }, { 7.002, 46.0 }, { 7.002, 46.001 }, { 7.0, 46.001 } }));
    }

    void offGlobePointsAreDroppedFirst()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The bad points sit between the good ones: not a number, infinite, out of range, and
        // 1e308, which is finite but overflows once multiplied by metres per degree. Without them
        // exactly the four corners of the clean ring remain, in the same order.
        const NavRing a { { 7.0, 46.0 }, { 1e308, 46.0 }, { 7.001, 46.0 }, { 7.001, nan }, { 7.001, 46.001 },
            { -inf, 46 }, { 7.0, 46.001 }, { 200, 10 }, { 10, -91 } };
        const NavRing clean { { 7.0, 46.0 }, { 7.001, 46.0 }, { 7.001, 46.001 }, { 7.0, 46.001 } };
        QCOMPARE(MapGeometry::floorFootprint({ unitFeature({ { a } }) }), MapGeometry::convexHull(clean));
        QCOMPARE(MapGeometry::convexHull(a), MapGeometry::convexHull(clean));
        QCOMPARE(MapGeometry::ringAreaM2(a), MapGeometry::ringAreaM2(clean));
        QVERIFY(std::isfinite(MapGeometry::polygonsAreaM2({ { a } })));
        const auto span = MapGeometry::coordinateSpan(a);
        QVERIFY(span && std::isfinite(span->spanM));
        QVERIFY(MapGeometry::principalBearing(a));
        QVERIFY(!MapGeometry::coordinateSpan({ { nan, nan } }));
        QVERIFY(MapGeometry::polygonLabelPoint({ a }));
    }

    void smallBuilders()
    {
        QVERIFY(MapGeometry::bboxRing(QList<double> { 1, 2, 3 }).isEmpty());
        QVERIFY(MapGeometry::bboxRing(std::nullopt).isEmpty());
        QCOMPARE(MapGeometry::bboxRing(QList<double> { 1, 2, 3, 4 }),
            (NavRing { { 1, 2 }, { 3, 2 }, { 3, 4 }, { 1, 4 } }));
        const auto span = MapGeometry::coordinateSpan({ kAt47 });
        QVERIFY(span);
        QCOMPARE(span->centre, kAt47);
        QCOMPARE(span->spanM, 8.0);
        QVERIFY(!MapGeometry::coordinateSpan({}));
        // The 5 is half the side: the square is 10 m wide, hence 100 m², and closed, hence five
        // points.
        const NavRing square = MapGeometry::squareRing(kAt47.lon, kAt47.lat, 5);
        QCOMPARE(square.size(), 5);
        QCOMPARE(square.first(), square.last());
        QVERIFY(qAbs(MapGeometry::ringAreaM2(square) - 100) < 0.01);
    }
};

QTEST_GUILESS_MAIN(TestMapGeometry)
#include "tst_mapgeometry.moc"
