// SPDX-License-Identifier: MIT
// The hunt map on the map view under OpenGL: "You" only with a position, the markers' sizes
// and fading, the selected hint's circle, the automatic camera until a gesture, a marker tap
// selecting through the hunt screen (and the selected one staying so), a map tap pinning
// on the placement map, and the map section's rounded corners.
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "core/waitfortask.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconmanualplacemodel.h"
#include "hunt/huntmapview.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/map/mapview.h"
#include "platform/replay/sensorreplay.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

// Puts a HuntMapView in an exposed window and checks its annotations, overlays, camera and pixels.
// Before each test and data row init builds a fresh window and view, and cleanup destroys them;
// only the touch device is shared. Simpler tests feed content through setContent, while the
// selection and pinning tests build a Rig, a hunt screen on replayed sensors and a recording API,
// and attach its screen or a placement model to the view. Taps are synthesised touch events, so
// selections and pins come about through the view's own input handling.
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_HuntPlugin)

using namespace qvn;

namespace {

// The centre shared by content(), the Rig's hints and the circle test, so everything placed lies
// around one spot and in view.
constexpr double kLat = 47.3763;
constexpr double kLon = 8.5477;

// Builds a marker that varies only in what the tests look at: the second offset stays 0 and the
// colour amber, so two markers with equal selection and opacity have the same look.
HuntMapMarker marker(const QString &key, double eastM, bool selected, double opacity, double circleM)
{
    return { key, eastM, 0, QStringLiteral("amber"), selected, opacity, circleM };
}

// Content centred on kLat and kLon with the given markers. With `you` set, the user's own position
// is 10 m from the centre along the second axis.
HuntMapContent content(QList<HuntMapMarker> markers, bool you)
{
    HuntMapContent c;
    c.centreLat = kLat;
    c.centreLon = kLon;
    c.markers = std::move(markers);
    if (you)
        c.you = std::pair(0.0, -10.0);
    // An 80 m square; the camera test derives its expected scale from this number.
    c.spanEastM = c.spanNorthM = 80;
    return c;
}

/// The largest alpha in a picture, 0…255.
int peakAlpha(const QImage &image)
{
    // The maximum is taken because antialiased edges and the empty surround have lower alpha than
    // the marker's body; an empty image gives 0.
    int peak = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            peak = std::max(peak, qAlpha(image.pixel(x, y)));
    return peak;
}

/// The map section on a blue window, 20 points in from its top-left corner.
const char kSection[] = R"(
import QtQuick
import Quorvane.Hunt
Window {
    width: 360
    height: 240
    visible: true
    color: "#0000ff"
    HuntMapSection { x: 20; y: 20; width: 320 }
}
)";

/// The first item of type T at or under `root`, down the visual tree (a loader's item hangs
/// only there).
template <typename T> T *findVisual(QQuickItem *root)
{
    // The root itself is tried first, then each child's whole subtree in turn, so the first match
    // in depth-first order wins.
    if (auto *found = qobject_cast<T *>(root))
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (T *found = findVisual<T>(child))
            return found;
    }
    // Null means nothing in this subtree matched; the caller has to check before using the result.
    return nullptr;
}

/// Whether two colours differ by at most 3 in every channel.
bool near(QRgb a, QRgb b)
{
    // Alpha is left out of the comparison. The margin absorbs small rounding differences in the
    // rendered colours.
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
        && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// A hunt screen with two beacons already loaded. Member order matters: replay, and later the
// screen, are given the clock's address, and the screen comes last so that it is destroyed before
// the clock, replay and feedback it was built on.
struct Rig
{
    ReplayClock clock { 1000 };
    // The trace is a header without samples, and its t0 equals the clock's starting time of 1000.
    SensorReplay replay { *SensorTrace::parse("{\"type\":\"header\",\"t0\":1000}\n"), &clock };
    RecordingFeedback feedback;
    std::shared_ptr<test::RecordingContributeAPI> api = std::make_shared<test::RecordingContributeAPI>();
    std::unique_ptr<BeaconHuntScreen> screen;

    Rig()
    {
        // Two beacons with hints on either side of the centre. At this latitude 0.0004° of
        // longitude is about 30 m, so they lie some 60 m apart and a tap on one does not reach the
        // other. The first arg call fills both "%1" places with the shared latitude.
        api->otherwise = { QStringLiteral(R"({"items":[
            {"key":"1:1","status":"heard","hint":{"lat":%1,"lon":%2,"radius_m":6}},
            {"key":"1:2","status":"placed","hint":{"lat":%1,"lon":%3,"radius_m":6}}]})")
                               .arg(kLat)
                               .arg(kLon - 0.0004)
                               .arg(kLon + 0.0004)
                               .toUtf8(),
            200 };
        // Permission is granted before the screen is built, so the screen starts out with it.
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        BeaconHuntScreen::Services services { replay.locationManagerFactory(), replay.motionSensorsFactory(),
            &clock, &feedback, QStringLiteral("HG"), {}, {}, {}, {}, {}, {} };
        screen = std::make_unique<BeaconHuntScreen>(services, nullptr);
        // The empty second member is the position source: this hunt knows no user position.
        screen->setEnvironment({ api, {} });
        // Waits for the reply, so a view attached by a test finds the beacons at once.
        waitForTask(screen->controller()->refreshHunt());
    }
};

} // namespace

// Lets a marker travel as a test data column, which is stored as a QVariant. It stands at global
// scope, ahead of the class that uses it.
Q_DECLARE_METATYPE(HuntMapMarker)

class TestHuntScreenMap : public QObject
{
    Q_OBJECT

    QPointingDevice *m_touch = nullptr;
    // Owns the whole visual tree of a test; resetting it also ends the view.
    std::unique_ptr<QQuickWindow> m_window;
    // Created as a child of the window's content item and deleted with it, so it is not deleted
    // here and must not be used after cleanup.
    HuntMapView *m_view = nullptr;

    // Where an annotation lies in the view's points. The view fills the window from its origin, so
    // the result can go straight to tap. The annotation must exist, as the lookups are
    // dereferenced unchecked.
    QPointF pointOf(map::MapAnnotationId id) const
    {
        return *m_view->mapView().pointForCoordinate(m_view->mapView().annotation(id)->coordinate);
    }
    // Each touchEvent temporary sends its event when its statement ends, so press and release
    // arrive as two separate events. The point is rounded to whole coordinates first.
    void tap(QPointF point)
    {
        QTest::touchEvent(m_window.get(), m_touch).press(0, point.toPoint(), m_window.get());
        QTest::touchEvent(m_window.get(), m_touch).release(0, point.toPoint(), m_window.get());
    }
    // The picture drawn for the marker `key`, which must be on the map.
    QImage picture(const QString &key) const
    {
        return m_view->mapView().annotation(*m_view->markerAnnotation(key))->image;
    }

private slots:
    void initTestCase() { m_touch = QTest::createTouchDevice(); }
    void cleanupTestCase() { delete m_touch; }
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(360, 240);
        m_view = new HuntMapView(m_window->contentItem());
        m_view->setSize({ 360, 240 });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Checked once the window is exposed and its renderer is up; under another graphics
        // backend each test fails here and does not run on.
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    }
    void cleanup() { m_window.reset(); }

    void youOnlyWithAPosition_data()
    {
        QTest::addColumn<bool>("you");
        QTest::newRow("position") << true;
        QTest::newRow("none") << false;
    }
    void youOnlyWithAPosition()
    {
        QFETCH(bool, you);
        // The position is shown first in both rows, so the "none" row proves that an existing
        // annotation is taken away, not merely that none was added.
        m_view->setContent(content({}, true));
        m_view->setContent(content({}, you));
        QCOMPARE(m_view->youAnnotation().has_value(), you);
        QCOMPARE(m_view->mapView().annotationIds().size(), you ? 1 : 0);
    }

    void markersSizesFadingAndCircle_data()
    {
        QTest::addColumn<HuntMapMarker>("m");
        // The picture's expected width: 14 for a plain marker and 24 for a selected one.
        QTest::addColumn<int>("side"); // points, ring included
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("circle");
        QTest::newRow("plain") << marker("a", 0, false, 1, 0) << 14 << 255 << false;
        // An opacity of 0.45 gives 0.45 × 255 = 114.75, hence 115.
        QTest::newRow("other floor") << marker("a", 0, false, 0.45, 0) << 14 << 115 << false;
        QTest::newRow("selected with hint") << marker("a", 0, true, 1, 8) << 24 << 255 << true;
        // Differs from the row above in the radius alone: the marker keeps its selected size and
        // the circle goes.
        QTest::newRow("selected, radius 0") << marker("a", 0, true, 1, 0) << 24 << 255 << false;
    }
    void markersSizesFadingAndCircle()
    {
        QFETCH(HuntMapMarker, m);
        QFETCH(int, side);
        QFETCH(int, alpha);
        QFETCH(bool, circle);
        // The second marker is unselected and has no radius, so it must not add to the overlay
        // count below.
        m_view->setContent(content({ m, marker("b", 20, false, 1, 0) }, false));
        const QImage image = picture("a");
        // The image is measured in device pixels, so its width is divided by the pixel ratio to
        // compare in points.
        QCOMPARE(qRound(image.width() / image.devicePixelRatio()), side);
        QVERIFY(std::abs(peakAlpha(image) - alpha) <= 2);
        QCOMPARE(m_view->circleOverlay().has_value(), circle);
        QCOMPARE(m_view->mapView().overlayCount(), circle ? 1 : 0);
    }

    void baseMapWithoutPointsOfInterest_data()
    {
        QTest::addColumn<bool>("hunt");
        QTest::newRow("the hunt map") << true;
        QTest::newRow("a plain map view") << false;
    }
    void baseMapWithoutPointsOfInterest()
    {
        QFETCH(bool, hunt);
        // The control: the same cafe on an ordinary map must show its label, or an empty list on
        // the hunt map would prove nothing. Being local, it is destroyed before cleanup takes the
        // window.
        map::MapView plain(m_window->contentItem());
        plain.setSize({ 360, 240 });
        map::MapView &view = hunt ? m_view->mapView() : plain;
        m_view->setContent(content({}, false));
        // Both maps look at the same ground, with the cafe at its centre.
        plain.setCamera(m_view->mapView().camera());
        map::BaseMapFeature cafe;
        cafe.layer = QStringLiteral("poi");
        cafe.featureClass = QStringLiteral("cafe");
        cafe.name = QStringLiteral("Cafe Zentral");
        cafe.parts = { { { kLat, kLon } } };
        view.setBaseMap(map::BaseMap { { cafe }, 0 }, {});
        QCOMPARE(view.baseLabelsShown(), hunt ? QStringList() : QStringList { "Cafe Zentral" });
    }

    void circleHas64PointsAtTheRadius()
    {
        // Each point is turned back into metres from the centre, where its distance must be 8. The
        // spacing of the points is not checked.
        const QList<map::MapCoordinate> ring = HuntMapView::circle({ kLat, kLon }, 8);
        QCOMPARE(ring.size(), 64);
        for (const map::MapCoordinate &p : ring) {
            const auto [e, n] = huntOffsetM(kLat, kLon, p.latitude, p.longitude);
            QVERIFY(std::abs(std::hypot(e, n) - 8) < 1e-6);
        }
    }

    void markersKeepTheirAnnotationAndEachLookIsDrawnOnce()
    {
        m_view->setContent(content({ marker("a", 0, false, 1, 0), marker("b", 20, false, 1, 0) }, false));
        const map::MapAnnotationId a = *m_view->markerAnnotation("a");
        m_view->setContent(content({ marker("a", 5, true, 1, 0), marker("b", 25, false, 1, 0) }, false));
        QCOMPARE(*m_view->markerAnnotation("a"), a);
        // Two pictures serve four marker settings: a and b first share the plain look, then a
        // needs the selected one. Moving b by 5 m draws nothing new.
        QCOMPARE(m_view->picturesDrawn(), 2);
        m_view->setContent(content({ marker("b", 25, false, 1, 0) }, false));
        QVERIFY(!m_view->markerAnnotation("a"));
        QCOMPARE(m_view->mapView().annotationIds().size(), 1);
    }

    void cameraFramesTheContentUntilAGesture()
    {
        m_view->setContent(content({ marker("a", 0, false, 1, 0) }, false));
        const map::MapCamera first = m_view->mapView().camera();
        QVERIFY(std::abs(first.centre.latitude - kLat) < 1e-9);
        // 80 m across fill the height (the narrower way): 240 points.
        QVERIFY(std::abs(first.metresPerPoint() - 80.0 / 240) < 1e-3);
        HuntMapContent wider = content({}, false);
        wider.spanNorthM = wider.spanEastM = 160;
        m_view->setContent(wider);
        // Twice the ground in the same 240 points needs a smaller zoom.
        QVERIFY(m_view->mapView().camera().zoom < first.zoom);

        // Created after the content changes above, so it counts only what the gesture causes.
        QSignalSpy automatic(m_view, &HuntMapView::automaticCameraChanged);
        QTest::touchEvent(m_window.get(), m_touch).press(0, QPoint(100, 100), m_window.get());
        for (int x = 110; x <= 200; x += 10)
            QTest::touchEvent(m_window.get(), m_touch).move(0, QPoint(x, 120), m_window.get());
        QTest::touchEvent(m_window.get(), m_touch).release(0, QPoint(200, 120), m_window.get());
        // One change for the whole drag, although it consists of ten moves.
        QCOMPARE(automatic.count(), 1);
        QVERIFY(!m_view->automaticCamera());
        const map::MapCamera moved = m_view->mapView().camera();
        // This 80 m content would reframe the map if the camera were still automatic; zoom and
        // centre must stay where the drag left them.
        m_view->setContent(content({ marker("a", 0, false, 1, 0) }, false));
        QCOMPARE(m_view->mapView().camera().zoom, moved.zoom);
        QCOMPARE(m_view->mapView().camera().centre.longitude, moved.centre.longitude);
    }

    void aMarkerTapSelectsAndTheSelectedOneKeeps()
    {
        Rig rig;
        // The Rig has already loaded its beacons, so attaching the screen is enough for the
        // markers to appear.
        m_view->setHunt(rig.screen.get());
        QVERIFY(m_view->markerAnnotation("1:1"));
        QSignalSpy tapped(m_view, &HuntMapView::markerTapped);
        // The order covers three cases: selecting from nothing, tapping the marker already
        // selected, and moving the selection to the other one.
        for (const QString key : { "1:1", "1:1", "1:2" }) {
            tap(pointOf(*m_view->markerAnnotation(key)));
            QCOMPARE(rig.screen->controller()->selected()->key, key);
            // takeLast removes the signal from the spy, so every tap, the repeated one included,
            // must emit its own.
            QCOMPARE(tapped.takeLast().front().toString(), key);
            QVERIFY(m_view->circleOverlay());
            tap({ 5, 5 }); // the ground between, so the next tap is no double tap
            QCOMPARE(rig.screen->controller()->selected()->key, key);
        }
    }

    void theSectionRoundsTheMapsCorners()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kSection, QUrl(QStringLiteral("qrc:/huntmapsection.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        // The section builds its own view inside this QML window; m_view plays no part in this
        // test.
        auto *view = findVisual<HuntMapView>(window->contentItem());
        QVERIFY(view);
        // Red ground past every edge of the map, so whatever of the map shows is red.
        map::MapView &mapView = view->mapView();
        // The corners are in the map's own points and lie 40 beyond its edges, so the polygon
        // still covers the map's rim.
        QList<map::MapCoordinate> ring;
        for (const QPointF corner :
            { QPointF(-40, -40), QPointF(360, -40), QPointF(360, 240), QPointF(-40, 240) })
            ring.append(*mapView.coordinateForPoint(corner));
        // Placed above the labels, so that no label shows through the red.
        mapView.addOverlay(map::MapOverlay::polygon({ ring }, map::MapColor::fromRgb(0xff0000), {}, 0),
            map::MapOverlayLevel::AboveLabels);
        const QImage image = window->grabWindow();
        // Takes window points and reads the matching device pixel of the grabbed image.
        const auto at = [&image](double x, double y) {
            return image.pixel(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio()));
        };
        const QRgb red = qRgb(255, 0, 0);
        const QRgb blue = qRgb(0, 0, 255);
        QVERIFY(near(at(180, 110), red)); // the middle is map
        QVERIFY(near(at(21, 110), red)); // so is the straight left edge
        QVERIFY(near(at(180, 21), red)); // and the top edge
        // One point in from each corner lies outside a 16-point rounding: the window shows.
        for (const QPointF corner :
            { QPointF(21, 21), QPointF(338, 21), QPointF(21, 218), QPointF(338, 218) })
            QVERIFY2(near(at(corner.x(), corner.y()), blue),
                qPrintable(QStringLiteral("at %1,%2: %3")
                               .arg(corner.x())
                               .arg(corner.y())
                               .arg(QColor(at(corner.x(), corner.y())).name())));
    }

    void aMapTapPinsOnThePlacementMap()
    {
        // Supplies the controller that the placement model needs; the pinned beacon is the
        // separate item below, not one from the reply.
        Rig rig;
        BeaconHuntItemDTO item;
        item.key = QStringLiteral("1:1");
        item.hint = BeaconHintDTO { kLon, kLat, 6, std::nullopt };
        BeaconManualPlaceModel model(rig.screen->controller(), item);
        m_view->setPlacement(&model);
        // The hint alone sets no pin, so the one found later comes from the tap.
        QVERIFY(!m_view->pinAnnotation());
        // 120 m of ground fill the map's height.
        QVERIFY(std::abs(m_view->mapView().camera().metresPerPoint() * 240 - 120) < 0.5);
        // Well away from the view's centre at (180, 120), so a pin dropped on the hint would not
        // pass.
        const QPointF at(90, 60);
        // Read before the tap, so the expected place does not depend on anything the tap changes.
        const map::MapCoordinate expected = *m_view->mapView().coordinateForPoint(at);
        tap(at);
        QVERIFY(model.hasPin());
        QVERIFY(std::abs(model.pinLat() - expected.latitude) < 1e-6);
        QVERIFY(std::abs(model.pinLon() - expected.longitude) < 1e-6);
        QVERIFY(m_view->pinAnnotation());
        // Closes the loop on screen: the drawn pin lies within one point of the touch, half a
        // metre of ground at this scale.
        QVERIFY((pointOf(*m_view->pinAnnotation()) - at).manhattanLength() < 1);
    }
};

QTEST_MAIN(TestHuntScreenMap)
#include "tst_screenmap.moc"
