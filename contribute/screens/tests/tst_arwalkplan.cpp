// SPDX-License-Identifier: MIT
// What the camera path draws, as plain values: the chevrons along the route ahead (where the
// first one goes, the spacing, the 30 m reach, skipped zero-length segments, their turn), map
// points taken into the camera's frame, the floor found among the planes below the camera and
// smoothed, the stop's short name, and the picture and field of view fitted to a view.
#include "contribute/screens/arwalkplan.h"

#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;

namespace {

// The data tables hold routes as QPointF, a type Qt's meta-type system already knows, so rows need
// no registration; the conversion to the planner's own type happens here, with order and
// duplicates kept.
std::vector<RoutePoint> points(const QList<QPointF> &list)
{
    std::vector<RoutePoint> out;
    for (const QPointF &p : list)
        out.push_back({ p.x(), p.y() });
    return out;
}

/// Map points 0.8, 1.8, … m along a straight route east, up to `metres`.
QList<QPointF> eastEvery(double metres)
{
    QList<QPointF> out;
    // Adding 1.0 repeatedly can land a hair above the limit, so the 1e-9 slack keeps the last
    // point: eastEvery(29.8) must give thirty points, eastEvery(3) gives 0.8, 1.8 and 2.8.
    for (double s = 0.8; s <= metres + 1e-9; s += 1.0)
        out.append({ s, 0 });
    return out;
}

} // namespace

// The planner is called through plain functions with all input as arguments, so there is no
// fixture and no state carried between rows. A slot ending in _data fills the table for the slot
// of the same name.
class TestARWalkPlan : public QObject
{
    Q_OBJECT

private slots:
    void chevronPlaces_data()
    {
        QTest::addColumn<QList<QPointF>>("route");
        QTest::addColumn<QList<QPointF>>("at"); // the chevrons' map points, in order
        QTest::newRow("0.5 m: none, the first would be at 0.8 m")
            << QList<QPointF> { { 0, 0 }, { 0.5, 0 } } << QList<QPointF> {};
        QTest::newRow("0.9 m: one, 0.8 m along")
            << QList<QPointF> { { 0, 0 }, { 0.9, 0 } } << QList<QPointF> { { 0.8, 0 } };
        // The thirtieth chevron is at 29.8 m; the next would be at 30.8 m, past the reach,
        // although the route goes on.
        QTest::newRow("40 m: thirty, 0.8 to 29.8 m")
            << QList<QPointF> { { 0, 0 }, { 40, 0 } } << eastEvery(29.8);
        // A zero-length segment has no direction to turn a chevron to, and it adds nothing to the
        // distance, so the places equal those of a plain 3 m route.
        QTest::newRow("coincident first points: skipped")
            << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 3, 0 } } << eastEvery(3);
        // The first leg is 1 m long, so the chevron 1.8 m along the route stands 0.8 m up the
        // second leg. Restarting the count at the corner would move it. The route ends at 3.5 m,
        // before a fourth at 3.8 m.
        QTest::newRow("a corner: the distance runs on round it") << QList<QPointF> { { 0, 0 }, { 1, 0 },
            { 1, 2.5 } } << QList<QPointF> { { 0.8, 0 }, { 1, 0.8 }, { 1, 1.8 } };
        QTest::newRow("one point: none") << QList<QPointF> { { 4, 4 } } << QList<QPointF> {};
        // Both segments touching the bad point drop out and add no distance. Only the 2 m from (0,
        // 1) to (0, 3) count, so 0.8 m and 1.8 m along them give y = 1.8 and 2.8.
        QTest::newRow("a point that is not a number: its segments skipped") << QList<QPointF> { { 0, 0 },
            { qQNaN(), 0 }, { 0, 1 }, { 0, 3 } } << QList<QPointF> { { 0, 1.8 }, { 0, 2.8 } };
    }
    void chevronPlaces()
    {
        QFETCH(QList<QPointF>, route);
        QFETCH(QList<QPointF>, at);
        // With no turn or shift, AR x is map x and AR z is minus map y.
        const auto chevrons = ARWalkPlan::chevrons(points(route), ARMapAlignment {}, -1.3);
        // A failed QCOMPARE leaves the function, so the loop below cannot read past the end of the
        // expected list.
        QCOMPARE(qsizetype(chevrons.size()), at.size());
        for (std::size_t i = 0; i < chevrons.size(); ++i) {
            const ARWalkPlan::ArPoint p = chevrons[i].position;
            const QPointF want = at[qsizetype(i)];
            QVERIFY2(std::abs(p.x - want.x()) < 1e-9 && std::abs(p.z + want.y()) < 1e-9 && p.y == -1.3,
                qPrintable(QStringLiteral("chevron %1 at %2 %3").arg(i).arg(p.x).arg(p.z)));
        }
    }

    // A heading is a turn about the up axis that starts at −z and is positive to the left, hence
    // −90° for east with an unturned fit.
    void chevronHeadings_data()
    {
        QTest::addColumn<double>("theta"); // the alignment's turn, radians
        QTest::addColumn<QPointF>("towards"); // the route's direction on the map
        QTest::addColumn<double>("heading"); // degrees
        QTest::newRow("north on the map is −z: straight on") << 0.0 << QPointF(0, 1) << 0.0;
        QTest::newRow("east is +x: turned right") << 0.0 << QPointF(1, 0) << -90.0;
        QTest::newRow("west is −x: turned left") << 0.0 << QPointF(-1, 0) << 90.0;
        // With theta = π/2, one metre east (dx = 1, dy = 0) becomes x = cos·1 = 0 and z = sin·1 =
        // 1, straight behind, so half a turn.
        QTest::newRow("a quarter-turned fit: east is +z, behind")
            << std::numbers::pi / 2 << QPointF(1, 0) << 180.0;
    }
    void chevronHeadings()
    {
        QFETCH(double, theta);
        QFETCH(QPointF, towards);
        QFETCH(double, heading);
        // The shift equals the route's first point, so the route begins at the AR origin and the
        // turn alone decides its direction.
        const ARMapAlignment alignment { theta, 3, -2 };
        const auto chevrons
            = ARWalkPlan::chevrons(points({ { 3, -2 }, QPointF(3, -2) + 2 * towards }), alignment, 0);
        // Two metres of route hold chevrons at 0.8 m and 1.8 m. They are 1 m apart, so their
        // difference is a unit vector and can be compared directly with the sine and cosine below.
        QCOMPARE(chevrons.size(), std::size_t(2));
        // The remainder makes 180° and −180° equal. Adding 1 to both sides is needed because
        // QCOMPARE's tolerance for doubles is relative and would be useless around zero.
        QCOMPARE(std::remainder(chevrons[0].heading * 180 / std::numbers::pi - heading, 360.0) + 1, 1.0);
        // The tip (−z turned by the heading) runs along the route in the camera's frame.
        const ARWalkPlan::ArPoint a = chevrons[0].position;
        const ARWalkPlan::ArPoint b = chevrons[1].position;
        QVERIFY(std::abs(-std::sin(chevrons[0].heading) - (b.x - a.x)) < 1e-9);
        QVERIFY(std::abs(-std::cos(chevrons[0].heading) - (b.z - a.z)) < 1e-9);
    }

    void toARUndoesTheFit_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("z");
        QTest::newRow("origin") << 0.0 << 0.0;
        QTest::newRow("ahead") << 0.0 << -12.5;
        QTest::newRow("off to the side behind") << -7.25 << 3.5;
    }
    void toARUndoesTheFit()
    {
        QFETCH(double, x);
        QFETCH(double, z);
        const ARMapAlignment alignment { 0.6, 7, -4 };
        const PlanarPoint map = alignment.toMap(PlanarPoint::fromAR(x, z));
        const ARWalkPlan::ArPoint back = ARWalkPlan::toAR(alignment, { map.x, map.y }, 0.25);
        QVERIFY(std::abs(back.x - x) < 1e-9 && std::abs(back.z - z) < 1e-9);
        QCOMPARE(back.y, 0.25);
        // Written out: x = cos·dx + sin·dy, z = sin·dx − cos·dy.
        const double dx = map.x - 7;
        // The round trip alone would also pass if both directions shared a wrong sign, so the
        // result is checked against the formula as well. The plus comes from the shift of −4.
        const double dy = map.y + 4;
        QVERIFY(std::abs(back.x - (std::cos(0.6) * dx + std::sin(0.6) * dy)) < 1e-9);
        QVERIFY(std::abs(back.z - (std::sin(0.6) * dx - std::cos(0.6) * dy)) < 1e-9);
    }

    void floor_data()
    {
        QTest::addColumn<float>("camera");
        QTest::addColumn<QList<float>>("below"); // planes, metres below the camera
        QTest::addColumn<double>("before"); // NaN: no floor yet
        QTest::addColumn<double>("after"); // NaN: still none
        QTest::newRow("0.7 m below: not the floor") << 1.6f << QList<float> { 0.7f } << qQNaN() << qQNaN();
        QTest::newRow("2.2 m below: not the floor") << 1.6f << QList<float> { 2.2f } << qQNaN() << qQNaN();
        // With no earlier floor the first height is taken whole, without smoothing.
        QTest::newRow("1.0 m below: the floor")
            << 1.6f << QList<float> { 1.0f } << qQNaN() << double(1.6f - 1.0f);
        // The plane 0.5 m below is out of range; of the other two the one 1.5 m below is lower,
        // giving height 0.
        QTest::newRow("the lowest plane in range")
            << 1.5f << QList<float> { 1.0f, 1.5f, 0.5f } << qQNaN() << double(1.5f - 1.5f);
        // The plane is at 1.2 − 1.4 = −0.2 m, so the floor goes from 0 to −0.06 m.
        QTest::newRow("then 0.3 of the way to a new height")
            << 1.2f << QList<float> { 1.4f } << 0.0 << 0.3 * double(1.2f - 1.4f);
        QTest::newRow("no plane: the height stays") << 1.2f << QList<float> {} << 0.1 << 0.1;
        QTest::newRow("a table 0.5 m below: the height stays") << 1.2f << QList<float> { 0.5f } << 0.1 << 0.1;
    }
    void floor()
    {
        QFETCH(float, camera);
        QFETCH(QList<float>, below);
        QFETCH(double, before);
        QFETCH(double, after);
        std::vector<float> heights;
        for (const float depth : below)
            heights.push_back(camera - depth);
        // NaN in the table stands for an empty optional, in both the earlier height and the
        // result.
        const auto floor = ARWalkPlan::floorAfter(
            std::isnan(before) ? std::nullopt : std::optional(before), heights, camera);
        QCOMPARE(floor.has_value(), !std::isnan(after));
        if (floor)
            QVERIFY2(std::abs(*floor - after) < 1e-6, qPrintable(QString::number(*floor)));
    }

    void markerHeight()
    {
        // Without a floor the marker is 1.35 m below the camera plus 2 cm, here 0.17 m; with one,
        // the camera's height no longer matters.
        QCOMPARE(ARWalkPlan::markerHeight(std::nullopt, 1.5), 1.5 - 1.35 + 0.02);
        QCOMPARE(ARWalkPlan::markerHeight(-0.25, 1.5), -0.25 + 0.02);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("stopAt"); // "-": none
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a room code with its name: the code") << "HG E 12 (Lecture hall)"
                                                             << "E 12"
                                                             << "HG E 12";
        QTest::newRow("no door: the label") << "-"
                                            << "Library (north)"
                                            << "Library";
        // The text is split at the opening bracket and the first part that is not empty wins; a
        // closing bracket does not cut.
        QTest::newRow("starting with a bracket: what follows it") << "(Foyer) north"
                                                                  << "x"
                                                                  << "Foyer) north";
        QTest::newRow("spaces and tabs trimmed") << "\t E 12 \t"
                                                 << "x"
                                                 << "E 12";
        // Nothing is left after the split, so the text itself is shown rather than an empty label.
        QTest::newRow("a bracket alone stays") << "("
                                               << "x"
                                               << "(";
        QTest::newRow("markup stays as written") << "<b>E 12</b>"
                                                 << "x"
                                                 << "<b>E 12</b>";
    }
    void labels()
    {
        QFETCH(QString, stopAt);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        ContributeCheckpoint stop;
        stop.label = label;
        // For "-" the field keeps its default, which makes the name fall back to the label.
        if (stopAt != u"-")
            stop.stopAt = stopAt;
        QCOMPARE(ARWalkPlan::stopLabel(stop), shown);
    }

    void cameraFit_data()
    {
        QTest::addColumn<QPointF>("principal");
        QTest::addColumn<double>("focal");
        QTest::addColumn<QRectF>("picture");
        QTest::addColumn<double>("fov");
        // A 1440 × 1920 upright picture in a 390 × 600 view: scaled by 600 / 1920 to cover it.
        QTest::newRow("centred") << QPointF(720, 960) << 1500.0 << QRectF(-30, 0, 450, 600)
                                 << 2 * std::atan(0.64) * 180 / std::numbers::pi;
        // The principal point must land on the view's centre (195, 300): 195 − 700 · 0.3125 =
        // −23.75 and 300 − 1000 · 0.3125 = −12.5. The field of view depends on focal length and
        // scale, so it stays.
        QTest::newRow("principal point off centre: the picture moves")
            << QPointF(700, 1000) << 1500.0 << QRectF(-23.75, -12.5, 450, 600)
            << 2 * std::atan(0.64) * 180 / std::numbers::pi;
        // The picture and angle in this row are fillers, since the test returns before comparing
        // them.
        QTest::newRow("no focal length: no fit") << QPointF(720, 960) << 0.0 << QRectF() << 0.0;
    }
    void cameraFit()
    {
        QFETCH(QPointF, principal);
        QFETCH(double, focal);
        QFETCH(QRectF, picture);
        QFETCH(double, fov);
        const auto fit = ARWalkPlan::cameraFit(QSizeF(1440, 1920), principal, focal, QSizeF(390, 600));
        QCOMPARE(fit.has_value(), focal > 0);
        if (!fit)
            return;
        QCOMPARE(fit->picture, picture);
        // For a focal length of 1500 the tangent of half the angle is 600 / (2 · 0.3125 · 1500) =
        // 0.64, measured over the view's height.
        QVERIFY(std::abs(fit->fieldOfViewDeg - fov) < 1e-9);
    }
};

// Plain values need no window system, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestARWalkPlan)
#include "tst_arwalkplan.moc"
