// SPDX-License-Identifier: MIT
// The system map with real input under OpenGL: synthetic touch pan, pinch and rotate move the
// camera and call onUserPan once per gesture; a tap on a room calls onTapUnit, on a marker
// onTapMarker.
#include "map/mapkitmapview.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"

#include <QQuickWindow>
#include <QtTest>

using namespace qvn;

namespace {

// Longitude comes first, then latitude. The camera, the room and the pin are all placed relative
// to this point.
const NavLonLat kCentre { 7.4386, 46.9511 };

// Turns metres into degrees on a flat approximation that is good enough for a few dozen metres. A
// degree of longitude shrinks with the cosine of the latitude: here it is about 75,990 m, so 40 m
// east is about 0.00053 degrees, while 40 m north is about 0.00036 degrees.
NavLonLat offset(double eastM, double northM)
{
    return { kCentre.lon + eastM / (111320.0 * std::cos(kCentre.lat * M_PI / 180)),
        kCentre.lat + northM / 111132.0 };
}

} // namespace

// Every test starts from the window, room and pin that init() builds, sends touches through drag()
// or tap(), and compares m_calls, the log that the scene's callbacks append to in the order they
// run.
class TestMapKitGestures : public QObject
{
    Q_OBJECT

    QPointingDevice *m_touch = nullptr;
    // The view is built on references to the scene, clock and ticker, so these must outlive it.
    // They are declared before the window because members are destroyed in reverse order.
    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ManualFrameTicker> m_ticker;
    std::unique_ptr<QQuickWindow> m_window;
    MapKitMapView *m_view = nullptr;
    QStringList m_calls;

    // Swaps to latitude first, as the inner map view expects. The optional is dereferenced
    // unchecked, so pass only coordinates that the view can place on screen.
    QPointF pointOf(NavLonLat p) const { return *m_view->mapView().pointForCoordinate({ p.lat, p.lon }); }

    // Plays a gesture in three phases: all fingers down, a number of moves, all fingers up. A
    // touch sequence is sent when its object is destroyed, so each scope delivers one event that
    // holds every finger; finger i goes from starts[i] to ends[i], and both lists need the same
    // length.
    void drag(const QList<QPointF> &starts, const QList<QPointF> &ends, int steps = 12)
    {
        {
            auto sequence = QTest::touchEvent(m_window.get(), m_touch);
            for (int i = 0; i < starts.size(); ++i)
                sequence.press(i, starts[i].toPoint(), m_window.get());
        }
        // Moves along a straight line and rounds to whole pixels. For the pan row, step 1 of 12
        // gives (208, 205) and step 12 lands exactly on the end point (300, 260).
        for (int s = 1; s <= steps; ++s) {
            auto sequence = QTest::touchEvent(m_window.get(), m_touch);
            for (int i = 0; i < starts.size(); ++i)
                sequence.move(
                    i, (starts[i] + (ends[i] - starts[i]) * (double(s) / steps)).toPoint(), m_window.get());
        }
        auto sequence = QTest::touchEvent(m_window.get(), m_touch);
        for (int i = 0; i < starts.size(); ++i)
            sequence.release(i, ends[i].toPoint(), m_window.get());
    }

    // Both temporaries are destroyed at the end of their statement, so press and release arrive as
    // two separate events at the same pixel, with no move between them.
    void tap(QPointF point)
    {
        QTest::touchEvent(m_window.get(), m_touch).press(0, point.toPoint(), m_window.get());
        QTest::touchEvent(m_window.get(), m_touch).release(0, point.toPoint(), m_window.get());
    }

private slots:
    // One touch device serves all the tests; the test object owns it and deletes it in
    // cleanupTestCase().
    void initTestCase() { m_touch = QTest::createTouchDevice(); }
    void cleanupTestCase() { delete m_touch; }

    void init()
    {
        m_scene = std::make_unique<MapScene>(kCentre);
        m_clock = std::make_unique<ManualClock>(0);
        m_ticker = std::make_unique<ManualFrameTicker>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 400);
        m_view = new MapKitMapView(*m_scene, *m_clock, *m_ticker, nullptr, m_window->contentItem());
        m_view->setSize({ 400, 400 });
        m_view->mapView().setFrameTicker(m_ticker.get()); // flings run only when the test says
        NavUnitShape room;
        room.id = QStringLiteral("room");
        room.polygons = { { { offset(-40, -40), offset(40, -40), offset(40, 40), offset(-40, 40) } } };
        room.fill = Qt::lightGray;
        room.stroke = Qt::darkGray;
        m_scene->setUnits({ room });
        m_scene->setMarkers({ { QStringLiteral("pin-1"), NavMarker::Pin { QStringLiteral("mappin") },
            offset(20, 20), QStringLiteral("Pin") } });
        m_scene->setMarkersRevision(1);
        m_scene->setCamera(NavCameraCommand {
            QUuid::createUuid(), kCentre, 18, false, std::nullopt, std::nullopt, std::nullopt });
        m_calls.clear();
        m_scene->onUserPan = [this] { m_calls << QStringLiteral("pan"); };
        m_scene->onTapUnit = [this](const QString &id) { m_calls << "unit " + id; };
        m_scene->onTapMarker = [this](const QString &id) { m_calls << "marker " + id; };
        m_scene->onTapEmpty = [this] { m_calls << QStringLiteral("empty"); };
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Brings the view up to date with the scene now, since the tests read projected points and
        // marker annotations without a further flush.
        m_view->flush();
        // A failed check in init() keeps the test function from running, so no gesture is judged
        // under another graphics API.
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    }
    void cleanup()
    {
        // The window goes while scene, clock and ticker still exist. The view is not deleted here
        // by hand; its pointer is only cleared.
        m_window.reset();
        m_view = nullptr;
    }

    // In the pinch row the fingers' distance doubles from 100 to 200 pixels around the fixed
    // midpoint (200, 200). In the rotate row they stay about 50 pixels from that midpoint and turn
    // by about 30 degrees, so the spread hardly changes.
    void gesturesCallOnUserPanOnce_data()
    {
        QTest::addColumn<QList<QPointF>>("starts");
        QTest::addColumn<QList<QPointF>>("ends");
        QTest::newRow("pan") << QList<QPointF> { { 200, 200 } } << QList<QPointF> { { 300, 260 } };
        QTest::newRow("pinch") << QList<QPointF> { { 150, 200 }, { 250, 200 } }
                               << QList<QPointF> { { 100, 200 }, { 300, 200 } };
        QTest::newRow("rotate") << QList<QPointF> { { 150, 200 }, { 250, 200 } }
                                << QList<QPointF> { { 157, 175 }, { 243, 225 } };
    }
    void gesturesCallOnUserPanOnce()
    {
        QFETCH(QList<QPointF>, starts);
        QFETCH(QList<QPointF>, ends);
        const map::MapCamera before = m_view->mapView().camera();
        drag(starts, ends);
        // Exactly one entry is allowed although twelve moves were sent, and a stray tap entry
        // would fail here too.
        QCOMPARE(m_calls, QStringList { "pan" });
        QVERIFY(!(m_view->mapView().camera() == before));
    }

    // The first point lies inside the room but far from the pin. The pin's coordinate is inside
    // the room as well, yet only the marker may answer there. The last point, 60 m east and 60 m
    // south, is outside the room, which reaches 40 m each way.
    void tapsReachMarkersThenRooms()
    {
        tap(pointOf(offset(-20, -20)));
        QCOMPARE(m_calls, QStringList { "unit room" });
        const map::MapAnnotationId pin = m_view->coordinator().markerAnnotations().front();
        // A marker is drawn shifted from its coordinate by centreOffset, so the tap has to aim at
        // the shifted centre.
        const QPointF onPin = pointOf(offset(20, 20)) + m_view->mapView().annotation(pin)->centreOffset;
        m_calls.clear();
        tap(onPin);
        QCOMPARE(m_calls, QStringList { "marker pin-1" });
        m_calls.clear();
        tap(pointOf(offset(60, -60)));
        QCOMPARE(m_calls, QStringList { "empty" });
    }
};

QTEST_MAIN(TestMapKitGestures)
#include "tst_mapkitgestures.moc"
