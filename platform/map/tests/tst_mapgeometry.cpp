// SPDX-License-Identifier: MIT
// Geometry of the map view: polygons with holes cut into triangles, strokes with dashes and
// round ends, and the tap tests (a point in a hole is outside).
#include "platform/map/maphittest.h"
#include "platform/map/polygontessellator.h"
#include "platform/map/strokeextruder.h"

#include <QTest>
#include <cmath>
#include <numbers>

using namespace qvn::map;

namespace {

// Sums the triangles of the index list; `xy` holds x and y in turn, so vertex k is at 2k and 2k +
// 1. The absolute value makes the winding irrelevant. Ground covered twice counts twice, so a
// matching total also speaks against overlaps, and the cap discs in `strokes_data` count in full.
double area(const MapMesh &mesh)
{
    double total = 0;
    // Written as `i + 2 < size` because the size is unsigned: `size - 2` would wrap round on an
    // empty mesh.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto x = [&](std::uint32_t k) { return double(mesh.xy[2 * k]); };
        auto y = [&](std::uint32_t k) { return double(mesh.xy[2 * k + 1]); };
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        total += std::abs((x(b) - x(a)) * (y(c) - y(a)) - (x(c) - x(a)) * (y(b) - y(a))) / 2.0;
    }
    return total;
}

// The corners go round without repeating the first, so the ring is open as a list. A stroke needs
// `closed` set to draw its last side.
QList<QPointF> square(double x, double y, double side)
{
    return { { x, y }, { x + side, y }, { x + side, y + side }, { x, y + side } };
}

// A point is inside a triangle when it lies on the same side of all three edges. Both signs are
// accepted, so the winding does not matter, and a point on an edge counts as covered.
bool covers(const MapMesh &mesh, QPointF p)
{
    auto at = [&](std::uint32_t k) { return QPointF(mesh.xy[2 * k], mesh.xy[2 * k + 1]); };
    auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const QPointF a = at(mesh.indices[i]), b = at(mesh.indices[i + 1]), c = at(mesh.indices[i + 2]);
        const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
            return true;
    }
    return false;
}

/// `n` points on a quarter circle of radius `r` round the origin.
QList<QPointF> arc(double r, int n)
{
    QList<QPointF> points;
    for (int i = 0; i < n; ++i) {
        const double angle = std::numbers::pi / 2 * i / (n - 1);
        points.append({ r * std::cos(angle), r * std::sin(angle) });
    }
    return points;
}

// Steps 2 to the right per point, with the odd ones raised by `amplitude`.
QList<QPointF> zigzag(int n, double amplitude)
{
    QList<QPointF> points;
    for (int i = 0; i < n; ++i)
        points.append({ i * 2.0, i % 2 ? amplitude : 0.0 });
    return points;
}

} // namespace

// The meshes are judged by what they cover, through `area` and `covers`, and not by their exact
// triangles, so another way of cutting may pass while gaps and overlaps show. `PolygonTessellator`
// and `StrokeExtruder` both append to a mesh that the caller owns. `thinnedStrokes` also leans on
// `MapHitTest::distanceToPolyline`, which has its own test at the end.
class TestMapGeometry : public QObject
{
    Q_OBJECT
private slots:
    void tessellation_data()
    {
        QTest::addColumn<QList<QList<QPointF>>>("rings");
        QTest::addColumn<double>("expectedArea");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("square") << QList<QList<QPointF>> { square(0, 0, 10) } << 100.0 << true;
        // Holes are subtracted: 100 - 16 = 84 here, and 100 - 4 - 9 = 87 with two courtyards.
        QTest::newRow("courtyard") << QList<QList<QPointF>> { square(0, 0, 10), square(3, 3, 4) } << 84.0
                                   << true;
        QTest::newRow("two courtyards")
            << QList<QList<QPointF>> { square(0, 0, 10), square(1, 1, 2), square(6, 6, 3) } << 87.0 << true;
        QTest::newRow("hole of two points dropped")
            << QList<QList<QPointF>> { square(0, 0, 10), { { 3, 3 }, { 5, 5 } } } << 100.0 << true;
        // 10 × 4 for the foot plus 4 × 6 for the upright gives 64. Fanning out from the wrong
        // corner would cover ground outside the notch and give more.
        QTest::newRow("L shape (concave)")
            << QList<QList<QPointF>> { { { 0, 0 }, { 10, 0 }, { 10, 4 }, { 4, 4 }, { 4, 10 }, { 0, 10 } } }
            << 64.0 << true;
        QTest::newRow("outer of two points")
            << QList<QList<QPointF>> { { { 0, 0 }, { 1, 1 } } } << 0.0 << false;
        QTest::newRow("not finite") << QList<QList<QPointF>> { { { 0, 0 }, { NAN, 1 }, { 1, 0 } } } << 0.0
                                    << false;
        QTest::newRow("no ring") << QList<QList<QPointF>> {} << 0.0 << false;
    }
    void tessellation()
    {
        QFETCH(QList<QList<QPointF>>, rings);
        QFETCH(double, expectedArea);
        QFETCH(bool, drawn);
        PolygonTessellator tessellator;
        MapMesh mesh;
        // With one vertex already present, new indices must start at 1. Indices counted from 0
        // would pull triangles out to (99, 99), and the area would be far off.
        mesh.addVertex(99, 99); // a mesh that already holds something keeps it
        QCOMPARE(tessellator.tessellate(rings, mesh), drawn);
        // The count goes up for a call that draws nothing too, as the rows with `drawn` false
        // expect 1 as well.
        QCOMPARE(tessellator.count(), 1);
        QVERIFY(std::abs(area(mesh) - expectedArea) < 1e-6);
        QCOMPARE(mesh.xy.at(0), 99.0f);
        for (std::uint32_t index : mesh.indices)
            QVERIFY(index < mesh.vertexCount());
    }

    void strokes_data()
    {
        QTest::addColumn<QList<double>>("dashes");
        QTest::addColumn<bool>("roundCaps");
        QTest::addColumn<double>("expectedArea");
        // A polygon with n corners and radius r has the area n × sin(2π / n) × r² / 2, here about
        // 3.06, a little less than π.
        const double disc = 16 * std::sin(2 * std::numbers::pi / 16) / 2; // a 16-gon of radius 1
        // A straight line 80 long, 2 wide.
        QTest::newRow("solid") << QList<double> {} << false << 160.0;
        QTest::newRow("solid, round caps") << QList<double> {} << true << 160.0 + 2 * disc;
        // The pattern repeats every 8, so a line of 80 holds 10 dashes, each 2 long and 2 wide.
        // With round caps every dash gains two discs of its own.
        QTest::newRow("dashed 2 on 6 off") << QList<double> { 2, 6 } << false << 10 * 4.0;
        QTest::newRow("dashed, round caps") << QList<double> { 2, 6 } << true << 10 * (4.0 + 2 * disc);
        QTest::newRow("odd pattern draws solid") << QList<double> { 2 } << false << 160.0;
    }
    void strokes()
    {
        QFETCH(QList<double>, dashes);
        QFETCH(bool, roundCaps);
        QFETCH(double, expectedArea);
        StrokeStyle style;
        style.width = 2;
        style.dashPattern = dashes;
        style.roundCaps = roundCaps;
        style.roundSegments = 16;
        MapMesh mesh;
        // The middle point lies on the straight line and must change nothing. It is not on a
        // multiple of 8, so a dash pattern that started again there would move the dashes.
        StrokeExtruder::extrude({ { 0, 0 }, { 30, 0 }, { 80, 0 } }, style, mesh);
        QVERIFY2(std::abs(area(mesh) - expectedArea) < 1e-3, qPrintable(QString::number(area(mesh))));
    }

    // A line thinned to a tolerance still covers everything within its half width less twice
    // the tolerance of the given points (joins and caps included), draws nothing farther than
    // the half width plus the tolerance from them, and costs at most `maxTriangles`.
    void thinnedStrokes_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("maxTriangles");
        // Unthinned, every one of the 600 points costs a quad and a 64-gon.
        QTest::newRow("arc sampled every 5 cm") << arc(20, 600) << 0.05 << 200;
        QTest::newRow("arc, no tolerance") << arc(20, 600) << 0.0 << 600 * 66;
        // A 25° bend bulges 0.047 past its bevel at this width: one triangle fills the notch.
        const double bend = 25 * std::numbers::pi / 180;
        QTest::newRow("gentle bend drawn as a bevel")
            << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10 + 10 * std::cos(bend), 10 * std::sin(bend) } }
            << 0.05 << 2 * 2 + 1 + 2 * 64;
        QTest::newRow("sharp corner keeps its disc")
            << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 10 } } << 0.05 << 4 + 3 * 64;
        QTest::newRow("zigzag above the tolerance keeps its points")
            << zigzag(9, 1.0) << 0.05 << 8 * 2 + 9 * 64;
        // The points stray 0.02 from a straight line, so all of it may become one quad with two
        // caps, 130 triangles.
        QTest::newRow("jitter below the tolerance dropped") << zigzag(101, 0.02) << 0.05 << 2 + 2 * 64;
    }
    void thinnedStrokes()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, tolerance);
        QFETCH(int, maxTriangles);
        StrokeStyle style;
        style.width = 4;
        style.roundCaps = style.roundJoins = true;
        style.roundSegments = 64; // so near round that the disc's own corners do not count
        style.tolerance = tolerance;
        MapMesh mesh;
        StrokeExtruder::extrude(points, style, mesh);
        QVERIFY2(int(mesh.indices.size() / 3) <= maxTriangles,
            qPrintable(QString::number(mesh.indices.size() / 3)));
        // The upper limit: no vertex may lie farther from the given line than the half width of 2
        // plus the tolerance. The last 1e-4 allows for the mesh storing floats.
        for (std::uint32_t k = 0; k < mesh.vertexCount(); ++k) {
            const QPointF v(mesh.xy[2 * k], mesh.xy[2 * k + 1]);
            QVERIFY(MapHitTest::distanceToPolyline(points, v) <= 2 + tolerance + 1e-4);
        }
        // The lower limit, 1.89 for a tolerance of 0.05. The extra 0.01 covers the flat sides of
        // the 64-gon, which come within 0.0024 of the full radius.
        const double reach = 2 - 2 * tolerance - 0.01;
        for (const QPointF &p : points) {
            // Probes 16 directions round every given point, including points that thinning
            // dropped, so gaps at joins and caps show up as well.
            for (int k = 0; k < 16; ++k) {
                const double angle = 2 * std::numbers::pi * k / 16;
                const QPointF q = p + reach * QPointF(std::cos(angle), std::sin(angle));
                QVERIFY2(covers(mesh, q), qPrintable(QStringLiteral("%1, %2").arg(q.x()).arg(q.y())));
            }
        }
    }

    void dashesRunAroundCorners()
    {
        // 2 on, 6 off over an L of 8 + 8: the second dash starts on the corner's far side.
        StrokeStyle style;
        style.width = 1;
        style.dashPattern = { 2, 6 };
        MapMesh mesh;
        StrokeExtruder::extrude({ { 0, 0 }, { 8, 0 }, { 8, 8 } }, style, mesh);
        // Two dashes of one quad each, six indices per quad. Along the 16 units the dashes cover 0
        // to 2 and 8 to 10.
        QCOMPARE(mesh.indices.size(), std::size_t(2 * 6));
        float maxY = 0;
        for (std::size_t i = 1; i < mesh.xy.size(); i += 2)
            maxY = std::max(maxY, mesh.xy[i]);
        // The second dash starts at the corner (8, 0) and runs up to (8, 2). The ends are cut
        // flat, otherwise the half width would be added and give 2.5.
        QCOMPARE(maxY, 2.0f);
    }

    void degenerateStrokesDrawNothing()
    {
        StrokeStyle style;
        MapMesh mesh;
        // A single point, a segment without length, a NaN and a zero width go into the same mesh,
        // so one check at the end covers all four.
        StrokeExtruder::extrude({ { 1, 1 } }, style, mesh);
        StrokeExtruder::extrude({ { 1, 1 }, { 1, 1 } }, style, mesh);
        StrokeExtruder::extrude({ { 1, 1 }, { NAN, 2 } }, style, mesh);
        style.width = 0;
        StrokeExtruder::extrude({ { 0, 0 }, { 5, 5 } }, style, mesh);
        QVERIFY(mesh.isEmpty());
    }

    void closedRingsAreOutlinedAllRound()
    {
        StrokeStyle style;
        style.width = 1;
        style.closed = true;
        MapMesh mesh;
        StrokeExtruder::extrude(square(0, 0, 10), style, mesh);
        // Four sides of 10 × 1. With the closing side missing the area would be 30.
        QVERIFY(std::abs(area(mesh) - 40.0) < 1e-6);
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("in the room") << QPointF(1, 1) << true;
        QTest::newRow("in the courtyard") << QPointF(5, 5) << false;
        QTest::newRow("outside") << QPointF(11, 5) << false;
        QTest::newRow("on the left of the courtyard") << QPointF(2.5, 5) << true;
    }
    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        // The third ring has two points and must be ignored. It ends at (1, 1), exactly the point
        // of the first row, which is still expected to be inside.
        QCOMPARE(
            MapHitTest::polygonContains({ square(0, 0, 10), square(3, 3, 4), { { 0, 0 }, { 1, 1 } } }, point),
            inside);
    }

    void distanceToPolyline()
    {
        QCOMPARE(MapHitTest::distanceToPolyline({ { 0, 0 }, { 10, 0 } }, { 5, 3 }), 3.0);
        // The point is past the end of the segment, so the distance goes to the end point: 3
        // across and 4 up give 5. Measured to the endless line it would be 4.
        QCOMPARE(MapHitTest::distanceToPolyline({ { 0, 0 }, { 10, 0 } }, { 13, 4 }), 5.0);
        // One point makes no segment, and infinity is then farther than any tap limit, so callers
        // need no special case.
        QVERIFY(std::isinf(MapHitTest::distanceToPolyline({ { 0, 0 } }, { 1, 1 })));
    }
};

// Pure arithmetic without fonts or windows, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestMapGeometry)
#include "tst_mapgeometry.moc"
