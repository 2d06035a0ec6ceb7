// SPDX-License-Identifier: MIT
// Rays from the camera into the world: the centre ray of a frame, detected planes within their
// extent, the synthetic world's walls and floor, and a replayed session's recorded anchors.
#include "platform/ar/arraycast.h"
#include "platform/ar/replayarsession.h"
#include "platform/ar/serialqueue.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/syntheticcamera.h"
#include "platform/clock/manualclock.h"

#include <QTest>
#include <cmath>

using namespace qvn;

namespace {

// Casts rays whose lengths can be worked out by hand and compares them with what the code returns.
// Cameras are posed at known heights and pitches, a centre ray is taken from their frame, and that
// ray is tried against plane anchors, a synthetic session, a replay session and the bare scene.
// The session tests share one order: set the delegate and its queue, run, advance the manual
// clock, drain, and then read the current frame. This delegate ignores its calls, since results
// are read from the session itself.
class NullDelegate : public ArSessionDelegate
{
public:
    void frameUpdated(const ArFrame &) override { }
    void sessionFailed(const QString &) override { }
    void sessionInterrupted() override { }
};

// Builds just the parts of a frame set here: transform, image size and intrinsics. The image size
// comes first because the intrinsics are computed from it.
ArFrame cameraAt(const SyntheticCameraPose &pose)
{
    ArFrame frame;
    frame.transform = syntheticCameraTransform(pose);
    frame.imageSize = QSize(1920, 1440);
    frame.intrinsics = syntheticIntrinsics(frame.imageSize);
    return frame;
}

// A corridor along z with a wall across it 2 m ahead of a camera at 1.35 m above the floor.
SyntheticArScene wallAhead(float pitch)
{
    // Wall ends are pairs of x and z. The sides run at x = -0.9 and x = 1.1, and the third wall
    // joins them at z = -2, which is 2 m from the camera at z = 0.
    SyntheticArScene scene;
    scene.walls
        = { { { -0.9, 1.1 }, { -0.9, -10 } }, { { 1.1, 1.1 }, { 1.1, -10 } }, { { -0.9, -2 }, { 1.1, -2 } } };
    // The track ignores the time, so the camera stands still; the pitch is captured by value
    // because the scene outlives this call.
    scene.track = [pitch](double) { return SyntheticCameraPose { { 0, 1.35f, 0 }, 0, pitch }; };
    return scene;
}

} // namespace

class TestArRaycast : public QObject
{
    Q_OBJECT

private slots:
    // With no turn and no pitch the camera looks along negative z, and the ray starts at the
    // camera's own position.
    void centreRayLooksAlongTheCamera()
    {
        const ArFrame frame = cameraAt({ { 1, 1.5f, 2 }, 0, 0 });
        const auto query = centreRaycastQuery(frame, ArRaycastTarget::EstimatedPlane);
        QVERIFY(query);
        QCOMPARE(query->origin, QVector3D(1, 1.5f, 2));
        QVERIFY((query->direction.normalized() - QVector3D(0, 0, -1)).length() < 1e-5f);

        // One value that is not a number in the translation is enough to get no query at all.
        ArFrame broken = frame;
        broken.transform[12] = std::numeric_limits<float>::quiet_NaN();
        QVERIFY(!centreRaycastQuery(broken, ArRaycastTarget::EstimatedPlane));
    }

    // Negative pitch looks down. From 1.35 m up, a ray at 45° lands 1.35 m ahead after 1.35 × √2 ≈
    // 1.91 m, inside the plane. At 0.2 rad it lands 1.35 / tan 0.2 ≈ 6.7 m ahead, outside the 4 m
    // plane, so it hits just when the extent is ignored, after 1.35 / sin 0.2 ≈ 6.8 m.
    void planesWithinTheirExtent_data()
    {
        QTest::addColumn<float>("pitch");
        QTest::addColumn<bool>("withinExtent");
        QTest::addColumn<float>("distance"); // 0: no hit
        const float down45 = -float(M_PI) / 4;
        QTest::newRow("down 45° inside") << down45 << true << 1.35f * float(M_SQRT2);
        QTest::newRow("level never meets the floor") << 0.0f << false << 0.0f;
        QTest::newRow("shallow, beyond the extent") << -0.2f << true << 0.0f;
        QTest::newRow("shallow, unbounded") << -0.2f << false << 1.35f / std::sin(0.2f);
    }
    void planesWithinTheirExtent()
    {
        QFETCH(float, pitch);
        QFETCH(bool, withinExtent);
        QFETCH(float, distance);
        const ArFrame frame = cameraAt({ { 0, 1.35f, 0 }, 0, pitch });
        const QList<ArPlaneAnchor> planes { { QStringLiteral("floor"), { 0, 0, 0 }, 4, 4 } };
        const QList<ArRaycastResult> hits = raycastPlanes(
            planes, *centreRaycastQuery(frame, ArRaycastTarget::ExistingPlaneGeometry), withinExtent);
        // Zero is the table's mark for a miss, so the checks on a hit must not run.
        if (distance == 0) {
            QVERIFY(hits.isEmpty());
            return;
        }
        QCOMPARE(hits.size(), 1);
        QVERIFY(std::abs(hits[0].distance - distance) < 1e-4f);
        QVERIFY(std::abs(hits[0].point.y()) < 1e-5f);
    }

    // The synthetic world answers estimated surfaces from its walls and floor, detected
    // planes only once its floor anchor exists.
    void syntheticSessionHitsWallsAndFloor_data()
    {
        // The last column tells whether the same centre ray also meets the detected floor: the
        // level one runs parallel to it, the vertical one strikes it.
        QTest::addColumn<float>("pitch");
        QTest::addColumn<float>("estimated");
        QTest::addColumn<bool>("detected");
        QTest::newRow("wall 2 m ahead") << 0.0f << 2.0f << false;
        QTest::newRow("floor below") << -float(M_PI) / 2 << 1.35f << true;
    }
    void syntheticSessionHitsWallsAndFloor()
    {
        QFETCH(float, pitch);
        QFETCH(float, estimated);
        QFETCH(bool, detected);
        ManualClock clock(100);
        NullDelegate delegate;
        SerialQueue queue(QStringLiteral("test.ar")); // outlives the session, which drains it
        SyntheticArSession session(clock, wallAhead(pitch));
        session.setDelegate(&delegate, &queue);
        ArConfiguration configuration;
        configuration.horizontalPlanes = true;
        configuration.sceneDepth = true;
        // Before the session runs, an estimated ray already finds the wall, but a ray straight
        // down finds no detected plane, as there is no floor anchor yet.
        QVERIFY(
            session.raycast({ { 0, 1.35f, 0 }, { 0, 0, -1 }, ArRaycastTarget::EstimatedPlane }).size() == 1);
        QVERIFY(session.raycast({ { 0, 1.35f, 0 }, { 0, -1, 0 }, ArRaycastTarget::ExistingPlaneGeometry })
                    .isEmpty());
        session.run(configuration, true);
        // Time moves just when the test advances it, and the current frame is dereferenced next,
        // so both the advance and the drain must come first.
        clock.advance(0.1);
        session.drain();
        const auto query = centreRaycastQuery(*session.currentFrame(), ArRaycastTarget::EstimatedPlane);
        const QList<ArRaycastResult> hits = session.raycast(*query);
        QCOMPARE(hits.size(), 1);
        QVERIFY2(
            std::abs(hits[0].distance - estimated) < 1e-4f, qPrintable(QString::number(hits[0].distance)));
        QCOMPARE(session.raycast({ query->origin, query->direction, ArRaycastTarget::ExistingPlaneGeometry })
                     .size(),
            detected ? 1 : 0);
        // A ray straight up meets nothing, because walls and floor are what the scene's rays can
        // hit.
        QVERIFY(session.raycast({ { 0, 1.35f, 0 }, { 0, 1, 0 }, ArRaycastTarget::EstimatedPlane }).isEmpty());
    }

    // A replay knows only its recorded anchors: bounded as detected planes, unbounded as
    // estimated surfaces; nothing before its first frame.
    void replayAnswersFromRecordedAnchors()
    {
        // The recorded frame lies 0.1 s after the log's start (50.1 against 50). Advancing the
        // clock by 0.2 s passes it, although that clock starts at 100 and not at 50.
        ArFrameLogContents log;
        log.header.startUptime = 50;
        ArFrame frame = cameraAt({ { 0, 1.5f, 0 }, 0, -0.2f });
        frame.timestamp = 50.1;
        frame.tracking = ArTrackingState::Normal;
        frame.planes = { { QStringLiteral("floor"), { 0, 0, 0 }, 2, 2 } };
        log.entries = { frame };
        ManualClock clock(100);
        NullDelegate delegate;
        SerialQueue queue(QStringLiteral("test.ar"));
        ReplayArSession session(clock, log);
        session.setDelegate(&delegate, &queue);
        const ArRaycastQuery down { { 0, 1.5f, 0 }, { 0, -1, 0 }, ArRaycastTarget::EstimatedPlane };
        QVERIFY(session.raycast(down).isEmpty());
        session.run({}, true);
        clock.advance(0.2);
        session.drain();
        QVERIFY(session.currentFrame());
        const auto bounded
            = centreRaycastQuery(*session.currentFrame(), ArRaycastTarget::ExistingPlaneGeometry);
        // From 1.5 m up at 0.2 rad, the ray reaches the floor about 7.4 m ahead, outside the
        // recorded 2 m plane.
        QVERIFY(session.raycast(*bounded).isEmpty());
        const auto unbounded = centreRaycastQuery(*session.currentFrame(), ArRaycastTarget::EstimatedPlane);
        const QList<ArRaycastResult> hits = session.raycast(*unbounded);
        QCOMPARE(hits.size(), 1);
        // The unbounded ray is 1.5 / sin 0.2 ≈ 7.55 m long.
        QVERIFY(std::abs(hits[0].distance - 1.5f / std::sin(0.2f)) < 1e-3f);
        // The very query that found nothing before the run now hits the recorded floor.
        QCOMPARE(session.raycast(down).size(), 1);
    }

    // The placement scene: the camera faces the first door's wall, stands 4 m on at the next,
    // then faces the end wall 2 m ahead, always 1.35 m above the floor.
    void huntSceneAnchorsThenAims_data()
    {
        // The columns are the scene time, the camera's z then, and the distance to the wall it
        // faces. The last two rows share z = -6, so the change from 0.6 m to 2 m comes from the
        // camera turning, not from walking.
        QTest::addColumn<double>("t");
        QTest::addColumn<float>("z");
        QTest::addColumn<float>("ahead");
        QTest::newRow("first door") << 2.0 << -2.0f << 0.6f;
        QTest::newRow("second door") << 10.0 << -6.0f << 0.6f;
        QTest::newRow("aiming") << 14.0 << -6.0f << 2.0f;
    }
    void huntSceneAnchorsThenAims()
    {
        QFETCH(double, t);
        QFETCH(float, z);
        QFETCH(float, ahead);
        const auto scene = std::make_shared<const SyntheticArScene>(*SyntheticArScene::named("hunt"));
        ArConfiguration configuration;
        configuration.sceneDepth = true;
        // The frame is made directly from the scene, with no session, clock or queue; scene time
        // and timestamp are passed separately.
        const ArFrame frame = SyntheticArSession::frameAt(scene, t, 1000 + t, configuration);
        QVERIFY(std::abs(frame.position().z() - z) < 1e-5f);
        const auto query = centreRaycastQuery(frame, ArRaycastTarget::EstimatedPlane);
        QVERIFY(std::abs(*castSyntheticRay(*scene, query->origin, query->direction) - ahead) < 1e-4f);
        // The second ray goes straight down from the same origin, so its length is the camera's
        // height.
        QVERIFY(std::abs(*castSyntheticRay(*scene, query->origin, { 0, -1, 0 }) - 1.35f) < 1e-5f);
    }
};

QTEST_GUILESS_MAIN(TestArRaycast)
#include "tst_arraycast.moc"
