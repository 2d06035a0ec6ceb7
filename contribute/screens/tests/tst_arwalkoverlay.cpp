// SPDX-License-Identifier: MIT
// The camera path's state on the clock's 0.2 s ticks, over a scripted walk and camera: chevron
// rows made once and hidden when the route ahead shortens, the overlay hidden while tracking
// is not normal, before a camera fit, without a stop or with the stop on another floor (and
// nothing else touched then), a tick without a frame changing nothing, the floor taken from
// the planes below the camera, the label laid out again only for a new text, and the view's
// camera turned as the upright picture shows the world.
#include "contribute/screens/arwalkoverlay.h"
#include "platform/ar/syntheticcamera.h"
#include "platform/clock/manualclock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

/// A scripted walk: a camera 1.5 m up at the AR origin looking along −z, a fit with no turn
/// or shift (map north is −z), a stop on the walk's floor and a straight route north to it.
struct Walk
{
    bool frame = true;
    ArTrackingState tracking = ArTrackingState::Normal;
    QList<float> planes; // heights (AR y)
    float yaw = 0;
    bool aligned = true;
    bool stop = true;
    bool onLevel = true;
    double routeM = 10.5;
    QString label = QStringLiteral("E 12");

    ARWalkOverlay::Source source()
    {
        ARWalkOverlay::Source s;
        s.frame = [this]() -> std::optional<ArFrame> {
            if (!frame)
                return std::nullopt;
            ArFrame f;
            f.transform = syntheticCameraTransform({ { 0, 1.5f, 0 }, yaw, 0 });
            f.tracking = tracking;
            f.imageSize = QSize(1920, 1440);
            f.intrinsics = syntheticIntrinsics(f.imageSize);
            for (const float y : planes)
                f.planes.append({ QStringLiteral("p"), { 0, y, -1 }, 4, 4 });
            return f;
        };
        s.alignment = [this]() -> std::optional<ARMapAlignment> {
            return aligned ? std::optional(ARMapAlignment {}) : std::nullopt;
        };
        s.stop = [this]() -> std::optional<ARWalkOverlay::Stop> {
            return stop ? std::optional(ARWalkOverlay::Stop { 0, routeM, label }) : std::nullopt;
        };
        s.onMissionLevel = [this] { return onLevel; };
        s.pathToNext = [this] { return std::vector<RoutePoint> { { 0, 0 }, { 0, routeM } }; };
        return s;
    }
};

bool near(QVector3D a, QVector3D b)
{
    return (a - b).length() < 1e-5f;
}

} // namespace

class TestARWalkOverlay : public QObject
{
    Q_OBJECT

    ManualClock m_clock { 1.8e9 };
    Walk m_walk;
    std::unique_ptr<ARWalkOverlay> m_overlay;

    /// The next tick.
    void tick() { m_clock.advance(ARWalkOverlay::kTickSeconds); }
    QList<bool> shownRows() const
    {
        QList<bool> out;
        for (const ARWalkChevronModel::Row &row : m_overlay->chevrons().rows())
            out.append(row.shown);
        return out;
    }

private slots:
    void init()
    {
        m_walk = Walk {};
        m_overlay = std::make_unique<ARWalkOverlay>();
        m_overlay->start(m_walk.source(), m_clock);
    }
    void cleanup() { m_overlay.reset(); }

    void ticksOnTheClock()
    {
        QVERIFY(!m_overlay->shown()); // hidden until a tick finds everything
        m_clock.advance(0.15);
        QVERIFY(!m_overlay->shown());
        m_clock.advance(0.1);
        QVERIFY(m_overlay->shown());
        QCOMPARE(m_overlay->chevrons().shownCount(), 10);
        QCOMPARE(m_overlay->labelText(), QStringLiteral("E 12"));
        // The marker on the assumed floor 1.35 m below the camera, 10.5 m ahead.
        QVERIFY(near(m_overlay->targetPosition(), QVector3D(0, 0.17f, -10.5f)));
    }

    void shorterRouteHidesNodes()
    {
        QSignalSpy inserted(m_overlay->chevronModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_overlay->chevronModel(), &QAbstractItemModel::rowsRemoved);
        tick();
        QCOMPARE(shownRows(), QList<bool>(10, true));
        m_walk.routeM = 3.2;
        tick();
        QList<bool> rows(10, false);
        rows[0] = rows[1] = rows[2] = true;
        QCOMPARE(shownRows(), rows); // seven hidden, none removed
        m_walk.routeM = 60;
        tick();
        QCOMPARE(shownRows(), QList<bool>(30, true)); // never more than 30
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(removed.size(), 0);
    }

    void hiddenWithoutAWayToDraw_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("tracking limited") << "tracking";
        QTest::newRow("no camera fit yet") << "aligned";
        QTest::newRow("no stop") << "stop";
        QTest::newRow("the stop on another floor") << "onLevel";
    }
    void hiddenWithoutAWayToDraw()
    {
        QFETCH(QString, missing);
        tick();
        QVERIFY(m_overlay->shown());
        QSignalSpy rows(m_overlay->chevronModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy target(m_overlay.get(), &ARWalkOverlay::targetChanged);
        if (missing == u"tracking")
            m_walk.tracking = ArTrackingState::Limited;
        else if (missing == u"aligned")
            m_walk.aligned = false;
        else if (missing == u"stop")
            m_walk.stop = false;
        else
            m_walk.onLevel = false;
        m_walk.routeM = 4; // a change the hidden overlay does not take
        QVERIFY(m_overlay->shown()); // until the next tick
        tick();
        QVERIFY(!m_overlay->shown());
        QCOMPARE(rows.size(), 0);
        QCOMPARE(target.size(), 0);
        m_walk = Walk {};
        m_walk.routeM = 4;
        tick();
        QVERIFY(m_overlay->shown());
        QCOMPARE(m_overlay->chevrons().shownCount(), 4);
    }

    void noFrameChangesNothing()
    {
        tick();
        QSignalSpy shown(m_overlay.get(), &ARWalkOverlay::shownChanged);
        QSignalSpy camera(m_overlay.get(), &ARWalkOverlay::cameraChanged);
        m_walk.frame = false;
        m_walk.aligned = false;
        tick();
        QVERIFY(m_overlay->shown()); // the last drawing stays
        QCOMPARE(shown.size(), 0);
        QCOMPARE(camera.size(), 0);
    }

    void floorFromPlanes()
    {
        tick();
        QVERIFY(!m_overlay->floorY());
        m_walk.planes = { 0.4f, 0.0f }; // a bench 1.1 m below, the floor 1.5 m below: the lowest
        tick();
        QCOMPARE(m_overlay->floorY().value_or(-9), 0.0);
        QVERIFY(near(m_overlay->chevrons().rows()[0].place, QVector3D(0, 0.02f, -0.8f)));
        m_walk.planes = { -0.1f };
        tick();
        QVERIFY(std::abs(*m_overlay->floorY() + 0.03) < 1e-6); // 0.3 of the way down
        m_walk.planes = {};
        tick();
        QVERIFY(std::abs(*m_overlay->floorY() + 0.03) < 1e-6); // kept without a plane
    }

    void labelLaidOutOnlyForNewText()
    {
        QSignalSpy label(m_overlay.get(), &ARWalkOverlay::labelTextChanged);
        tick();
        tick();
        tick();
        QCOMPARE(label.size(), 1);
        m_walk.label = QStringLiteral("Library");
        tick();
        QCOMPARE(label.size(), 2);
        QCOMPARE(m_overlay->labelText(), QStringLiteral("Library"));
    }

    void viewCameraFollowsThePose_data()
    {
        QTest::addColumn<float>("yaw");
        QTest::addColumn<QVector3D>("forward");
        QTest::newRow("looking along −z") << 0.0f << QVector3D(0, 0, -1);
        QTest::newRow("turned left, along −x") << float(M_PI / 2) << QVector3D(-1, 0, 0);
    }
    void viewCameraFollowsThePose()
    {
        QFETCH(float, yaw);
        QFETCH(QVector3D, forward);
        m_walk.yaw = yaw;
        m_overlay->setViewSize(QSizeF(390, 600));
        tick();
        const QQuaternion q = m_overlay->cameraRotation();
        QVERIFY((q.rotatedVector(QVector3D(0, 0, -1)) - forward).length() < 1e-5);
        QVERIFY((q.rotatedVector(QVector3D(0, 1, 0)) - QVector3D(0, 1, 0)).length() < 1e-5); // upright
        QCOMPARE(m_overlay->cameraPosition(), QVector3D(0, 1.5f, 0));
        // The label turns with the camera to face it.
        QCOMPARE(m_overlay->labelRotation(), q);
        // The upright 1440 × 1920 picture covers 390 × 600; the sensor's fx spans its height.
        QCOMPARE(m_overlay->pictureRect(), QRectF(-30, 0, 450, 600));
        QVERIFY(std::abs(m_overlay->fieldOfView() - 2 * std::atan(600 / (2 * 0.3125 * 1536)) * 180 / M_PI)
            < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestARWalkOverlay)
#include "tst_arwalkoverlay.moc"
