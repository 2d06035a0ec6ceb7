// SPDX-License-Identifier: MIT
// Gestures without a window: synthetic touches, mouse, wheel and keys move the camera the way a
// user expects and report each gesture's start once, with its reason.
#include "platform/map/mapgesturetracker.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace qvn::map;
using TP = MapGestureTracker::TouchPoint;

namespace {

/// A tracker wired to a camera the way the view wires it: moves are applied at once.
struct Rig
{
    MapGestureTracker tracker;
    MapCamera camera;
    QList<MapGesture> began;
    QList<MapGesture> ended;
    QList<QPointF> velocities;
    QList<QPointF> taps;
    std::optional<MapCamera> animated;

    // The lambdas capture this, so a Rig must stay where it was built. Its tracker is a QObject
    // and cannot be copied, which keeps Rig from being copied too.
    Rig()
    {
        camera.centre = { 47.3769, 8.5417 };
        camera.zoom = 18;
        camera.viewSize = { 400, 800 };
        // Storing the moved camera closes the loop: touch() hands this camera to the next update,
        // so a drag of many steps builds on its own earlier moves.
        QObject::connect(&tracker, &MapGestureTracker::moved, [this](const MapCamera &c) { camera = c; });
        // An animation target is only recorded, never applied. The camera keeps its old values,
        // and a test can compare the target with where it started.
        QObject::connect(
            &tracker, &MapGestureTracker::animateTo, [this](const MapCamera &c) { animated = c; });
        QObject::connect(&tracker, &MapGestureTracker::began, [this](MapGesture g) { began.append(g); });
        // Kind and velocity are stored together, so ended[i] and velocities[i] belong to the same
        // gesture.
        QObject::connect(&tracker, &MapGestureTracker::ended, [this](MapGesture g, QPointF v) {
            ended.append(g);
            velocities.append(v);
        });
        QObject::connect(&tracker, &MapGestureTracker::tapped, [this](QPointF p) { taps.append(p); });
    }
    // The points are the fingers down at that moment, so an empty list means the last one was
    // lifted. Time is in seconds and chosen by the test, which makes speeds and tap gaps exact.
    void touch(const QList<TP> &points, double time) { tracker.touchUpdate(points, time, camera); }
};

// Plain degrees, with longitude not scaled for latitude. That is enough to ask whether two
// coordinates are the same, but it is no ground distance.
double distance(MapCoordinate a, MapCoordinate b)
{
    return std::hypot(a.latitude - b.latitude, a.longitude - b.longitude);
}

} // namespace

class TestMapGestureTracker : public QObject
{
    Q_OBJECT
private slots:
    void panKeepsTheGroundUnderTheFinger()
    {
        Rig rig;
        // Taken before the first touch, because the camera moves with the finger from then on.
        const MapCoordinate grabbed = *rig.camera.coordinateForPoint({ 200, 400 });
        rig.touch({ { 1, { 200, 400 } } }, 0.00);
        rig.touch({ { 1, { 203, 401 } } }, 0.01); // within the slop: nothing yet
        QVERIFY(rig.began.isEmpty());
        // Ten steps of (10, 5) points, 16 ms apart, end at (300, 450). The movement spent inside
        // the slop must not be lost: the check below wants the ground from the press point under
        // the finger, not the ground from where the pan was recognised.
        for (int i = 1; i <= 10; ++i)
            rig.touch({ { 1, { 200.0 + 10 * i, 400.0 + 5 * i } } }, 0.01 + 0.016 * i);
        QCOMPARE(rig.began, QList<MapGesture> { MapGesture::Pan });
        QVERIFY(distance(*rig.camera.coordinateForPoint({ 300, 450 }), grabbed) < 1e-9);
        rig.touch({}, 0.01 + 0.016 * 10 + 0.01);
        QCOMPARE(rig.ended, QList<MapGesture> { MapGesture::Pan });
        // 10 points in 16 ms is 625 points per second along x, so 500 leaves room for how the
        // tracker averages.
        QVERIFY(rig.velocities.front().x() > 500); // let go while moving: it flings
        QVERIFY(rig.taps.isEmpty());
    }

    void restingBeforeLettingGoDoesNotFling()
    {
        Rig rig;
        rig.touch({ { 1, { 200, 400 } } }, 0.0);
        rig.touch({ { 1, { 260, 400 } } }, 0.02);
        // The same position almost half a second later. The quick 60 points before it must no
        // longer count, so the end is still reported but with a velocity of exactly zero.
        rig.touch({ { 1, { 260, 400 } } }, 0.5);
        rig.touch({}, 0.5);
        QCOMPARE(rig.velocities, QList<QPointF> { QPointF() });
    }

    void twoFingerGestures_data()
    {
        QTest::addColumn<QPointF>("endA");
        QTest::addColumn<QPointF>("endB");
        QTest::addColumn<MapGesture>("gesture");
        QTest::addColumn<double>("zoomChange");
        QTest::addColumn<double>("bearingChange");
        QTest::addColumn<double>("pitch");
        // Fingers start at (150, 400) and (250, 400).
        QTest::newRow("spread to twice the distance")
            << QPointF(100, 400) << QPointF(300, 400) << MapGesture::Pinch << 1.0 << 0.0 << 0.0;
        // Zoom is a power of two: from 100 points apart to 50 is a factor of 0.5, and log2(0.5) =
        // -1.
        QTest::newRow("close to half")
            << QPointF(175, 400) << QPointF(225, 400) << MapGesture::Pinch << -1.0 << 0.0 << 0.0;
        // Both fingers stay 50 points from (200, 400), so the distance and the zoom do not change.
        // The first ends near (156.7, 375) and the second near (243.3, 425). With y pointing down
        // that is clockwise on screen, and the bearing falls by 30.
        QTest::newRow("turn 30 degrees clockwise")
            << QPointF(200 - 50 * std::cos(M_PI / 6), 400 - 50 * std::sin(M_PI / 6))
            << QPointF(200 + 50 * std::cos(M_PI / 6), 400 + 50 * std::sin(M_PI / 6)) << MapGesture::Rotate
            << 0.0 << -30.0 << 0.0;
        // 40 points up give 10 degrees of pitch, a quarter of a degree per point.
        QTest::newRow("both up 40 points")
            << QPointF(150, 360) << QPointF(250, 360) << MapGesture::Tilt << 0.0 << 0.0 << 10.0;
        QTest::newRow("both right 40 points")
            << QPointF(190, 400) << QPointF(290, 400) << MapGesture::Pan << 0.0 << 0.0 << 0.0;
    }
    void twoFingerGestures()
    {
        QFETCH(QPointF, endA);
        QFETCH(QPointF, endB);
        QFETCH(MapGesture, gesture);
        QFETCH(double, zoomChange);
        QFETCH(double, bearingChange);
        QFETCH(double, pitch);
        Rig rig;
        const double zoom = rig.camera.zoom;
        const QPointF startA(150, 400), startB(250, 400);
        // The fingers land one after the other, as on a real screen. The first one alone must
        // start nothing, or the list of begun gestures would hold a second entry.
        rig.touch({ { 1, startA } }, 0.0);
        rig.touch({ { 1, startA }, { 2, startB } }, 0.01);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            // The second finger is listed first here, the other way round from the press above, so
            // fingers have to be matched by id and not by their place in the list.
            rig.touch({ { 2, startB + (endB - startB) * t }, { 1, startA + (endA - startA) * t } },
                0.01 + 0.016 * i);
        }
        // One finger stays down a while after the other has gone. This must neither begin a pan
        // nor end the gesture twice, which the one-entry lists below check.
        rig.touch({ { 1, endA } }, 0.5);
        rig.touch({}, 0.51);
        QCOMPARE(rig.began, QList<MapGesture> { gesture });
        QCOMPARE(rig.ended, QList<MapGesture> { gesture });
        QVERIFY(rig.taps.isEmpty());
        QVERIFY2(std::abs(rig.camera.zoom - zoom - zoomChange) < 0.01,
            qPrintable(QString::number(rig.camera.zoom)));
        // The remainder makes equal directions compare equal: a bearing of 330 against an expected
        // -30 differs by 360, which becomes 0.
        QVERIFY2(std::abs(std::remainder(rig.camera.bearing - bearingChange, 360.0)) < 0.01,
            qPrintable(QString::number(rig.camera.bearing)));
        QVERIFY2(std::abs(rig.camera.pitch - pitch) < 0.01, qPrintable(QString::number(rig.camera.pitch)));
    }

    void tapsAndDoubleTaps()
    {
        Rig rig;
        rig.touch({ { 1, { 100, 100 } } }, 1.0);
        rig.touch({}, 1.05);
        QCOMPARE(rig.taps, QList<QPointF> { QPointF(100, 100) });
        // 0.2 s after the first press and about 5 points away, near enough in time and place to
        // make a pair.
        rig.touch({ { 1, { 105, 102 } } }, 1.2);
        rig.touch({}, 1.25);
        QCOMPARE(rig.taps.size(), 1); // the second tap zooms instead
        QCOMPARE(rig.began, QList<MapGesture> { MapGesture::DoubleTap });
        QVERIFY(rig.animated);
        QCOMPARE(rig.animated->zoom, rig.camera.zoom + 1);
        // About the tapped point: it stays where it was.
        QVERIFY(distance(*rig.animated->coordinateForPoint({ 105, 102 }),
                    *rig.camera.coordinateForPoint({ 105, 102 }))
            < 1e-9);
        // A third tap soon after is a plain tap again; one later and farther is too.
        rig.touch({ { 1, { 105, 102 } } }, 1.3);
        // This tap follows the second by only 0.1 s at the same spot. It counts as plain because
        // the double tap has used up the tap before it; otherwise quick tapping would zoom at
        // every tap.
        rig.touch({}, 1.32);
        rig.touch({ { 1, { 300, 300 } } }, 1.4);
        rig.touch({}, 1.42);
        QCOMPARE(rig.taps.size(), 3);
    }

    /// Taps that wait for the double-tap time: a second tap in time and near is a zoom and
    /// neither tap is reported; otherwise each is, the last once its wait is over.
    void tapsWaitingForADoubleTap_data()
    {
        QTest::addColumn<double>("secondAt"); // seconds after the first
        QTest::addColumn<QPointF>("secondWhere");
        QTest::addColumn<int>("tapsBeforeRelease");
        QTest::addColumn<int>("tapsAfterRelease");
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("double tap") << 0.2 << QPointF(105, 102) << 0 << 0 << true;
        // When the second touch cannot pair with the first, the held first tap is reported and the
        // second is held in its place. Hence one tap before the release and two after it.
        QTest::newRow("second too late") << 0.35 << QPointF(105, 102) << 1 << 2 << false;
        QTest::newRow("second too far") << 0.2 << QPointF(200, 100) << 1 << 2 << false;
    }
    void tapsWaitingForADoubleTap()
    {
        QFETCH(double, secondAt);
        QFETCH(QPointF, secondWhere);
        QFETCH(int, tapsBeforeRelease);
        QFETCH(int, tapsAfterRelease);
        QFETCH(bool, zoomed);
        Rig rig;
        int held = 0;
        QObject::connect(&rig.tracker, &MapGestureTracker::tapHeld, [&held] { ++held; });
        rig.tracker.setTapWaitsForDoubleTap(true);
        rig.touch({ { 1, { 100, 100 } } }, 1.0);
        rig.touch({}, 1.05);
        QVERIFY(rig.taps.isEmpty());
        // tapHeld tells the owner to start waiting; the first tap must announce itself this way
        // exactly once.
        QCOMPARE(held, 1);
        rig.touch({ { 1, secondWhere } }, 1.0 + secondAt);
        rig.touch({}, 1.05 + secondAt);
        QCOMPARE(rig.taps.size(), tapsBeforeRelease);
        // Plays the part of the wait running out. After a double tap nothing is held any more, so
        // the call must add no tap.
        rig.tracker.releaseHeldTap();
        QCOMPARE(rig.taps.size(), tapsAfterRelease);
        QCOMPARE(rig.began.contains(MapGesture::DoubleTap), zoomed);
        if (!rig.taps.isEmpty())
            QCOMPARE(rig.taps.front(), QPointF(100, 100));
    }

    void mouse()
    {
        Rig rig;
        rig.tracker.mousePress({ 200, 400 }, Qt::ControlModifier, 0);
        rig.tracker.mouseMove({ 250, 400 }, 0.1, rig.camera);
        rig.tracker.mouseRelease({ 250, 400 }, 0.2, rig.camera);
        QCOMPARE(rig.began, QList<MapGesture> { MapGesture::Rotate });
        // 50 points to the right turn the bearing by -15 degrees, 0.3 per point. Adding 15 before
        // the remainder accepts both -15 and 345.
        QVERIFY(std::abs(std::remainder(rig.camera.bearing + 15.0, 360.0)) < 1e-9);
        rig.tracker.mousePress({ 200, 400 }, Qt::ShiftModifier, 1);
        rig.tracker.mouseMove({ 200, 360 }, 1.1, rig.camera);
        rig.tracker.mouseRelease({ 200, 360 }, 1.2, rig.camera);
        QCOMPARE(rig.camera.pitch, 10.0);
        // A press that moves about 2 points stays within the slop. It is a tap, reported at the
        // press position and not where the button came up, and it begins no gesture.
        rig.tracker.mousePress({ 200, 400 }, {}, 2);
        rig.tracker.mouseMove({ 202, 401 }, 2.1, rig.camera);
        rig.tracker.mouseRelease({ 202, 401 }, 2.2, rig.camera);
        QCOMPARE(rig.taps, QList<QPointF> { QPointF(200, 400) });
        QCOMPARE(rig.began.size(), 2);
    }

    void wheelZoomsAboutTheCursorAndReportsOncePerBurst()
    {
        Rig rig;
        // A point far from the middle, since zooming about the centre of the view would visibly
        // shift it.
        const MapCoordinate under = *rig.camera.coordinateForPoint({ 50, 60 });
        rig.tracker.wheel({ 50, 60 }, 120, 0.0, rig.camera);
        rig.tracker.wheel({ 50, 60 }, 120, 0.1, rig.camera);
        QCOMPARE(rig.began, QList<MapGesture> { MapGesture::Wheel });
        QCOMPARE(rig.camera.zoom, 19.0);
        QVERIFY(distance(*rig.camera.coordinateForPoint({ 50, 60 }), under) < 1e-9);
        // 1.9 s after the last step, so a new burst with its own report. A delta of 120 is half a
        // zoom level: two steps went from 18 to 19, and -240 goes back to 18.
        rig.tracker.wheel({ 50, 60 }, -240, 2.0, rig.camera);
        QCOMPARE(rig.began.size(), 2);
        QCOMPARE(rig.camera.zoom, 18.0);
        // A delta that is not a number must be dropped before it reaches the camera, and must not
        // be reported as a gesture.
        rig.tracker.wheel({ 50, 60 }, NAN, 3.0, rig.camera);
        QCOMPARE(rig.began.size(), 2);
    }

    void keys()
    {
        Rig rig;
        QVERIFY(rig.tracker.key(Qt::Key_Plus, {}, rig.camera));
        QCOMPARE(rig.animated->zoom, 19.0);
        // Each key starts again from the untouched camera, as targets are not applied here. From
        // bearing 0 the turn of -15 is given as 345, within the full circle.
        QVERIFY(rig.tracker.key(Qt::Key_Right, Qt::ControlModifier, rig.camera));
        QCOMPARE(rig.animated->bearing, 345.0);
        QVERIFY(rig.tracker.key(Qt::Key_Left, {}, rig.camera));
        QVERIFY(rig.animated->centre.longitude < rig.camera.centre.longitude);
        // False tells the caller that the key was not used. It also reports no gesture, so the
        // count stays at the three keys before it.
        QVERIFY(!rig.tracker.key(Qt::Key_A, {}, rig.camera));
        QCOMPARE(rig.began.size(), 3);
    }

    void cancelEndsWithoutATap()
    {
        Rig rig;
        rig.touch({ { 1, { 200, 400 } } }, 0);
        rig.touch({ { 1, { 260, 400 } } }, 0.02);
        rig.tracker.touchCancel();
        // The same finger id comes down far away after the cancel. It has to start afresh: the pan
        // has ended once already and the cancelled touch leaves no tap behind.
        rig.touch({ { 1, { 10, 10 } } }, 0.5);
        QCOMPARE(rig.ended, QList<MapGesture> { MapGesture::Pan });
        QVERIFY(rig.taps.isEmpty());
    }
};

// Needs no display, as the tracker is driven by direct calls and no window is made.
QTEST_GUILESS_MAIN(TestMapGestureTracker)
#include "tst_mapgesturetracker.moc"
