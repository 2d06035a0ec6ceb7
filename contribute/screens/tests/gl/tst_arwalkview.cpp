// SPDX-License-Identifier: MIT
// The camera path view drawn in a real OpenGL window (Xvfb, Mesa): the synthetic camera's
// picture under the scene, lined up with it (the floor shows where a chevron will lie), then
// the chevrons and the stop's ring drawn on that floor once the walk has a camera fit, and
// gone again at the first tick with limited tracking.
#include "contribute/screens/arwalkoverlay.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/clock/manualclock.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Quorvane_ContributePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

using namespace qvn;

namespace {

const QColor kFloor(0x8a, 0x7f, 0x70); // the synthetic picture's floor
const QColor kChevron(58, 119, 142); // the accent at 0.92 over that floor
const QColor kRing(23, 118, 63);

bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestARWalkView : public QObject
{
    Q_OBJECT

    ManualClock m_clock { 1.8e9 };
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    ARWalkOverlay *m_overlay = nullptr;
    std::shared_ptr<const SyntheticArScene> m_scene;
    ArTrackingState m_tracking = ArTrackingState::Normal;
    bool m_aligned = false;

    /// The window pixel where an AR point is drawn, through the overlay's camera.
    QColor pixelAt(QVector3D p)
    {
        const QVector3D v
            = m_overlay->cameraRotation().inverted().rotatedVector(p - m_overlay->cameraPosition());
        const double f = m_window->height() / 2.0 / std::tan(m_overlay->fieldOfView() * M_PI / 360);
        const QImage image = m_window->grabWindow();
        const qreal dpr = image.devicePixelRatio();
        const double x = m_window->width() / 2.0 + f * v.x() / -v.z();
        const double y = m_window->height() / 2.0 - f * v.y() / -v.z();
        return image.pixelColor(int(x * dpr), int(y * dpr));
    }
    void tick()
    {
        m_clock.advance(ARWalkOverlay::kTickSeconds);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // A camera 1.35 m above the floor in the corridor, looking down it and a little down.
        SyntheticArScene scene = SyntheticArScene::corridorWalk();
        scene.track = [](double) { return SyntheticCameraPose { { 0.1f, 1.35f, 0 }, 0, -0.35f }; };
        m_scene = std::make_shared<const SyntheticArScene>(scene);
        m_tracking = ArTrackingState::Normal;
        m_aligned = false;
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->loadData(QByteArrayLiteral("import QtQuick\nimport Quorvane.Contribute\n"
                                             "Window { width: 360; height: 560; visible: true\n"
                                             "  ARWalkView { anchors.fill: parent; screen: null } }\n"));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_overlay = m_window->findChild<ARWalkOverlay *>();
        QVERIFY(m_overlay);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        ARWalkOverlay::Source source;
        source.frame = [this] {
            ArFrame frame = SyntheticArSession::frameAt(m_scene, 0, SyntheticArSession::kBootUptime, {});
            frame.tracking = m_tracking;
            return std::optional(frame);
        };
        // Map north is the corridor (−z); the stop 4 m down it.
        source.alignment = [this]() -> std::optional<ARMapAlignment> {
            return m_aligned ? std::optional(ARMapAlignment {}) : std::nullopt;
        };
        source.stop = [] { return std::optional(ARWalkOverlay::Stop { 0.1, 4, QStringLiteral("E 04") }); };
        source.onMissionLevel = [] { return true; };
        source.pathToNext = [] { return std::vector<RoutePoint> { { 0.1, 0 }, { 0.1, 4 } }; };
        m_overlay->start(source, m_clock);
    }
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        m_overlay = nullptr;
    }

    void drawsTheWayOnThePictureFloor()
    {
        // Chevron 2 lies 1.8 m ahead; a point between its notch and its tip, on the floor.
        const QVector3D onChevron(0.1f, 0.02f, -1.88f);
        const QVector3D onRing(0.6f, 0.02f, -4);
        tick();
        QVERIFY(!m_overlay->shown());
        QVERIFY2(near(pixelAt(onChevron), kFloor, 14), qPrintable(pixelAt(onChevron).name()));
        m_aligned = true;
        tick();
        QVERIFY(m_overlay->shown());
        QVERIFY2(near(pixelAt(onChevron), kChevron), qPrintable(pixelAt(onChevron).name()));
        QVERIFY2(near(pixelAt(onRing), kRing), qPrintable(pixelAt(onRing).name()));
        m_tracking = ArTrackingState::Limited;
        tick();
        QVERIFY2(near(pixelAt(onChevron), kFloor, 14), qPrintable(pixelAt(onChevron).name()));
    }
};

QTEST_MAIN(TestARWalkView)
#include "tst_arwalkview.moc"
