// SPDX-License-Identifier: MIT
// The floor pills with real input under OpenGL, over the vector map drawing the app's style: a
// touch on a pill switches the floor and does not reach the map; a touch beside the pills is the
// map's. The pills read as buttons named by their floors.
#include "map/maplibrefloorstack.h"
#include "map/mapscene.h"
#include "map/navfloorpillsview.h"
#include "map/styledocument.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/vectormap/vectormapitem.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

using namespace qvn;

namespace {

const NavLonLat kCentre { 8.5417, 47.3769 };

// Treats the ground as flat near kCentre: a degree of longitude is 111320 m times the cosine of
// the latitude, here about 75,380 m, so 30 m east adds about 0.0004°. Good only for short
// distances such as the footprint below.
NavLonLat offset(double eastM, double northM)
{
    return { kCentre.lon + eastM / (111320.0 * std::cos(qDegreesToRadians(kCentre.lat))),
        kCentre.lat + northM / 111132.0 };
}

/// Stands in for the back end's coordinator: region changes lay the pills out, taps are noted.
class Driver : public vectormap::VectorMapDelegate
{
public:
    // Not owned. Null whenever no stack exists, so the callbacks check it before each use.
    MapLibreFloorStack *stack = nullptr;
    int mapTaps = 0;
    void didFinishLoadingStyle() override { }
    void regionWillChange(std::uint32_t, bool) override { }
    void regionIsChanging() override
    {
        if (stack)
            stack->regionIsChanging();
    }
    void regionDidChange(bool) override
    {
        if (stack)
            stack->regionDidChange();
    }
    // Counts before handing the tap on, so mapTaps tells how many taps the map itself recognised,
    // whether or not the stack then makes use of them.
    void didTap(QPointF point) override
    {
        ++mapTaps;
        if (stack)
            (void)stack->handleTap(point);
    }
    void didSelectAnnotation(map::MapAnnotationId) override { }
};

} // namespace

class TestFloorPillsInput : public QObject
{
    Q_OBJECT

    QPointingDevice *m_touch = nullptr;
    QTemporaryDir m_cache;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<ManualFrameTicker> m_ticker;
    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapLibreFloorStack> m_stack;
    // Owned by the window's content item, so it goes with m_window and must not be deleted here.
    vectormap::VectorMapItem *m_map = nullptr;
    Driver m_driver;
    QStringList m_floorTaps;

    // Takes a point in window coordinates. Each touchEvent is sent when its temporary ends, so
    // press and release arrive as two separate events, as from a finger.
    void tap(QPointF point)
    {
        QTest::touchEvent(m_window.get(), m_touch).press(0, point.toPoint(), m_window.get());
        QTest::touchEvent(m_window.get(), m_touch).release(0, point.toPoint(), m_window.get());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { m_touch = QTest::createTouchDevice(); }
    void cleanupTestCase() { delete m_touch; }

    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(390, 844);
        m_ticker = std::make_unique<ManualFrameTicker>();
        m_map = new vectormap::VectorMapItem(m_window->contentItem());
        m_map->setSize({ 390, 844 });
        m_map->setFrameTicker(m_ticker.get());
        m_map->setDelegate(&m_driver);
        m_map->setCenterCoordinate({ kCentre.lat, kCentre.lon }, 17, false);
        m_map->setStyleUrl(StyleDocument::url(
            StyleDocument::Variant::light, QUrl(QStringLiteral("http://127.0.0.1:9")), m_cache.path()));
        m_scene = std::make_unique<MapScene>(kCentre);
        m_floorTaps.clear();
        m_scene->onTapFloor = [this](const QString &level) { m_floorTaps << level; };
        m_stack = std::make_unique<MapLibreFloorStack>(*m_scene);
        m_stack->setView(m_map);
        m_driver.stack = m_stack.get();
        m_driver.mapTaps = 0;
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Fails here if Qt Quick chose another renderer, since the results are meant to hold for
        // OpenGL.
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCoreApplication::processEvents();
        QVERIFY(m_map->hasStyle());

        QList<NavFloorSlab> slabs;
        // Floors 3 high with gaps of 3: L0 spans 0 to 3, L1 6 to 9, L2 12 to 15, L3 18 to 21, and
        // L1 is the current one. The id "L2" finds the pill and comes back from a tap; the plain
        // "2" is its label.
        for (int i = 0; i < 4; ++i)
            slabs.append({ QStringLiteral("L%1").arg(i), QString::number(i), i * 6.0, i * 6.0 + 3, i == 1 });
        m_scene->setFloorStack(slabs);
        m_scene->setFloorStackFootprint(
            { offset(-30, -15), offset(30, -15), offset(30, 15), offset(-30, 15) });
        // Slabs, footprint and revision are all in the scene before the single sync, so the stack
        // takes them up together.
        m_scene->setFloorStackRevision(1);
        m_stack->syncIfChanged();
        // The stack camera's 2.2 s ease, then its end reported from the event loop.
        QVERIFY(m_ticker->fire(10, 10.016));
        // 2.5 s after the first frame, so past the end of the ease.
        QVERIFY(m_ticker->fire(12.5, 12.516));
        QCoreApplication::processEvents();
        // The tilt has reached its final value, so the pills' positions no longer shift under the
        // touches that follow.
        QCOMPARE(m_map->pitch(), 55.0);
        QVERIFY(m_stack->pills() && m_stack->pills()->isVisible());
    }
    void cleanup()
    {
        // The driver outlives each test, so it lets go of the stack first. The stack goes before
        // the window, whose map it was given as its view, and before the scene, which it was built
        // on by reference.
        m_driver.stack = nullptr;
        m_stack.reset();
        m_window.reset();
        m_map = nullptr;
        m_scene.reset();
    }

    void aPillTapSwitchesTheFloorAndSkipsTheMap()
    {
        QQuickItem *pill = m_stack->pills()->pill(QStringLiteral("L2"));
        QVERIFY(pill);
        // The pill's middle, mapped to the scene, which is the coordinate system tap expects.
        tap(pill->mapToScene({ pill->width() / 2, pill->height() / 2 }));
        QCOMPARE(m_floorTaps, QStringList { "L2" });
        QCOMPARE(m_driver.mapTaps, 0);
    }

    void aTouchBesideThePillsReachesTheMap()
    {
        // Left of a pill, level with it: the pills view spans the point but takes nothing.
        QQuickItem *pill = m_stack->pills()->pill(QStringLiteral("L1"));
        QVERIFY(pill);
        // Four points left of the pill's left edge, at half its height.
        const QPointF beside = pill->mapToScene({ -4, pill->height() / 2 });
        QCOMPARE_GE(beside.x(), 1.0);
        // Without this check the test could pass for the wrong reason: a point outside the pills
        // view would reach the map anyway.
        QVERIFY(m_stack->pills()->contains(m_stack->pills()->mapFromScene(beside)));
        tap(beside);
        QCOMPARE(m_driver.mapTaps, 1);
        QVERIFY(m_floorTaps.isEmpty());
    }

    void pillsReadAsButtonsNamedByTheirFloors()
    {
        QQuickItem *pill = m_stack->pills()->pill(QStringLiteral("L1"));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(pill);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        // The accessible name is the floor's label "1", not its id "L1".
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestFloorPillsInput)
#include "tst_floorpillsinput.moc"
