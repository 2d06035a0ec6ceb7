// SPDX-License-Identifier: MIT
// The synthetic camera that walks a planned walk: where each stop's door plate hangs, and where
// the camera stands and looks when the walker steps off the route.
#include "contribute/walk/routewalkarscene.h"
#include "platform/clock/manualclock.h"

#include <QTest>
#include <cmath>

using namespace qvn;

namespace {

// A straight walk east along y = 0, 20 m long, with one stop 8 m along at (8, stopY).
ContributeMission corridorWalk(double stopY)
{
    ContributeMission mission;
    mission.id = QStringLiteral("m");
    ContributeCheckpoint stop;
    stop.x = 8;
    stop.y = stopY;
    stop.label = QStringLiteral("HG E 10");
    mission.checkpoints.push_back(stop);
    mission.checkpointS = { 8 };
    mission.route = RoutePolyline({ { 0, 0 }, { 20, 0 } });
    return mission;
}

// An AR point back on the map: map = rotate(theta) · (x, −z) + (tx, ty).
QPointF toMap(const RouteWalkArScene::Transform &t, double arX, double arZ)
{
    const double c = std::cos(t.theta);
    const double s = std::sin(t.theta);
    return { c * arX + s * arZ + t.tx, s * arX - c * arZ + t.ty };
}

// Within 3 cm of one of the walls (AR ground points), between its ends.
bool onAWall(const SyntheticArScene &scene, QPointF p)
{
    for (const SyntheticWall &w : scene.walls) {
        const QPointF e = w.b - w.a;
        const double length = std::hypot(e.x(), e.y());
        const QPointF v = p - w.a;
        const double along = (v.x() * e.x() + v.y() * e.y()) / length;
        const double off = std::abs(v.x() * e.y() - v.y() * e.x()) / length;
        if (off < 0.03 && along > 0 && along < length)
            return true;
    }
    return false;
}

} // namespace

class TestRouteWalkArScene : public QObject
{
    Q_OBJECT

private slots:
    void plateOnTheStopsWall_data()
    {
        QTest::addColumn<double>("stopY");
        QTest::addColumn<double>("plateY");
        QTest::newRow("door on the left") << 1.07 << 1.39;
        QTest::newRow("door on the right") << -1.07 << -1.39;
        QTest::newRow("stop on the route") << 0.0 << 1.39;
    }
    void plateOnTheStopsWall()
    {
        QFETCH(double, stopY);
        QFETCH(double, plateY);
        ManualClock clock;
        RouteWalkArScene camera(clock);
        camera.setRoute(corridorWalk(stopY));
        const SyntheticArScene scene = camera.scene();
        QCOMPARE(scene.plates.size(), 1);
        const SyntheticPlate &plate = scene.plates.front();
        QCOMPARE(plate.text, QStringLiteral("HG E 10"));
        const QPointF at = toMap(camera.transform(), plate.centre.x(), plate.centre.z());
        QVERIFY2(std::abs(at.x() - 8) < 1e-6 && std::abs(at.y() - plateY) < 1e-6,
            qPrintable(QStringLiteral("plate at (%1, %2)").arg(at.x()).arg(at.y())));
        QVERIFY(onAWall(scene, { plate.centre.x(), plate.centre.z() }));
        // Its face looks across the corridor, to the route.
        const QPointF ahead = toMap(
            camera.transform(), plate.centre.x() + plate.facing.x(), plate.centre.z() + plate.facing.y());
        QVERIFY(std::abs(ahead.x() - at.x()) < 1e-4);
        QVERIFY(std::abs(ahead.y() - (plateY - std::copysign(1.0, plateY))) < 1e-4);
    }

    void standsAsideLookingAlongTheRoute_data()
    {
        QTest::addColumn<double>("asideX");
        QTest::addColumn<double>("asideY");
        QTest::newRow("on the route") << 0.0 << 0.0;
        QTest::newRow("at a door on the left") << 0.0 << 1.07;
        QTest::newRow("back and to the right") << -0.5 << -1.07;
    }
    void standsAsideLookingAlongTheRoute()
    {
        QFETCH(double, asideX);
        QFETCH(double, asideY);
        ManualClock clock;
        RouteWalkArScene camera(clock);
        camera.setRoute(corridorWalk(1.07));
        camera.setWalked(5);
        const SyntheticCameraPose onRoute = camera.scene().track(0);
        camera.setAside({ asideX, asideY });
        QCOMPARE(camera.routePoint(), (RoutePoint { 5, 0 }));
        const SyntheticCameraPose pose = camera.scene().track(0);
        const QPointF at = toMap(camera.transform(), pose.position.x(), pose.position.z());
        QVERIFY(std::abs(at.x() - (5 + asideX)) < 1e-4);
        QVERIFY(std::abs(at.y() - asideY) < 1e-4);
        QCOMPARE(pose.position.y(), onRoute.position.y());
        QVERIFY(std::abs(pose.yaw - onRoute.yaw) < 1e-5f);
    }
};

QTEST_GUILESS_MAIN(TestRouteWalkArScene)
#include "tst_routewalkarscene.moc"
