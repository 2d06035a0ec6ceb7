// SPDX-License-Identifier: MIT
// The system map back end against a recording map view: which groups an update pass redraws,
// markers moved in place, camera commands applied once, taps, the follow camera with its hold
// on a manual clock, building visibility by zoom, and the faults it must not have (holes are
// outside, footprints turn with the map).
#include "map/mapframing.h"
#include "map/mapkitcoordinator.h"
#include "map/navmapoverlays.h"
#include "map/navmarkerview.h"
#include "map/navmemkview.h"
#include "map/tests/coordinatorfixture.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/recordingsystemmapview.h"
#include "venue/location/smoothedposition.h"

#include <QtTest>
#include <functional>

using namespace qvn;
using namespace qvn::testing;
using map::MapOverlayLevel;

using SceneEdit = std::function<void(MapScene &)>;

namespace {

// The outer list holds polygons and each polygon holds rings, outer ring first and holes after it.
// The typeKey matters to taps, where a corridor gives way to a room.
NavUnitShape unit(
    const QString &id, QList<NavPolygon> polygons, const QString &typeKey = QStringLiteral("room"))
{
    NavUnitShape u;
    u.id = id;
    u.polygons = std::move(polygons);
    u.fill = QColor(0xDDDDDD);
    u.stroke = QColor(0x999999);
    u.typeKey = typeKey;
    return u;
}

NavBuildingShape building()
{
    NavBuildingShape b;
    b.code = QStringLiteral("HG");
    b.polygons = { { boxOfMetres(-60, -60, 60, 60) } };
    return b;
}

} // namespace

// The tests change the scene, run an update pass and then read what the recording view was told or
// now holds. Qt runs init() and cleanup() around each test and data row, so no coordinator state
// carries over.
class TestMapKitCoordinator : public QObject
{
    Q_OBJECT

    std::unique_ptr<MapScene> scene;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ManualFrameTicker> ticker;
    std::unique_ptr<map::RecordingSystemMapView> view;
    // The coordinator is built from the scene, clock and ticker and is given the view, so it is
    // declared after them: members are destroyed in reverse order and it goes before what it uses.
    std::unique_ptr<MapKitCoordinator> coordinator;
    QStringList tapped;

    void pass(bool dark = false) { coordinator->update(dark, {}); }

    // Matching by the start of the entry keeps both the animated and the plain form of a call, and
    // leaves out overlay and annotation calls that the same pass makes.
    QStringList cameraCalls() const
    {
        QStringList out;
        for (const QString &c : view->calls) {
            if (c.startsWith("setRegion") || c.startsWith("setCamera") || c.startsWith("showMercatorRect"))
                out << c;
        }
        return out;
    }

    /// The view point of a coordinate under the fake's camera.
    QPointF pointAt(NavLonLat p) const { return *view->pointForCoordinate(NavMapOverlays::coordinate(p)); }

    // Copies the current camera, so its other values such as the bearing stay as they were. The
    // move is itself recorded, which is why tests that count camera calls clear the list after it.
    void lookAtCentre(double zoom = 18)
    {
        map::MapCamera camera = view->camera();
        camera.centre = NavMapOverlays::coordinate(kMapCentre);
        camera.zoom = zoom;
        view->setCamera(camera, false);
    }

private slots:
    void init()
    {
        scene = std::make_unique<MapScene>(kMapCentre);
        clock = std::make_unique<ManualClock>(1000);
        ticker = std::make_unique<ManualFrameTicker>();
        view = std::make_unique<map::RecordingSystemMapView>();
        coordinator = std::make_unique<MapKitCoordinator>(*scene, *clock, *ticker, nullptr);
        coordinator->setMap(view.get());
        tapped.clear();
        scene->onTapUnit = [this](const QString &id) { tapped << "unit " + id; };
        scene->onTapMarker = [this](const QString &id) { tapped << "marker " + id; };
        scene->onTapEmpty = [this] { tapped << QStringLiteral("empty"); };
        scene->onUserPan = [this] { tapped << QStringLiteral("pan"); };
        lookAtCentre();
        // Setting up has moved the camera; clearing leaves only the calls the test itself causes.
        view->calls.clear();
    }
    void cleanup()
    {
        // The coordinator goes before the view it was given. It also has to be gone before the
        // next init(), which replaces the scene, clock and ticker first.
        coordinator.reset();
        view.reset();
    }

    void firstPassDrawsEveryGroupAtRevisionZero()
    {
        scene->applyState([] {
            MapSceneState s;
            s.units = { unit("a", { { boxOfMetres(0, 0, 10, 10) } }) };
            s.routeLines = { { metresFromCentre(0, 0), metresFromCentre(20, 0) } };
            s.markers = { markerOf(
                "pin-1", NavMarker::Pin { QStringLiteral("cup.and.saucer") }, metresFromCentre(5, 5)) };
            s.buildingShapes = { building() };
            s.visibleCenter = kMapCentre;
            s.visibleZoom = 17;
            return s;
        }());
        // The state is filled in while the revision is still 0, so the first pass cannot take an
        // unchanged revision number as proof that nothing needs drawing.
        QCOMPARE(scene->unitsRevision(), 0);
        pass();
        // The room and the building bring one overlay each at the road level, the route brings two
        // above the labels, and the pin follows as an annotation. A "removeOverlays 0" is a group
        // clearing its old overlays when there are none yet.
        QCOMPARE(view->calls,
            (QStringList { "addOverlays AboveRoads 1", "removeOverlays 0", "addOverlays AboveRoads 1",
                "removeOverlays 0", "addOverlays AboveLabels 2", "addAnnotation 1" }));
        QVERIFY(coordinator->buildingsShown());
    }

    void appearanceSwitchRedrawsBuildingsAndMarkersOnly()
    {
        scene->setUnits({ unit("a", { { boxOfMetres(0, 0, 10, 10) } }) });
        scene->setBuildingShapes({ building() });
        scene->setRouteLines({ { metresFromCentre(0, 0), metresFromCentre(20, 0) } });
        scene->setMarkers(
            { markerOf("pin-1", NavMarker::Pin { QStringLiteral("mappin") }, metresFromCentre(5, 5)) });
        pass(false);
        const QList<map::MapOverlay> before = view->overlays(MapOverlayLevel::AboveLabels);
        view->calls.clear();
        pass(true);
        // Buildings: off and on again in the new accent; markers re-added; rooms and route kept.
        QCOMPARE(view->calls,
            (QStringList {
                "removeOverlays 1", "addOverlays AboveRoads 1", "removeAnnotation 1", "addAnnotation 2" }));
        QCOMPARE(view->overlays(MapOverlayLevel::AboveLabels).size(), before.size());
        view->calls.clear();
        pass(true);
        QVERIFY(view->calls.isEmpty());
    }

    void parchmentRouteRevisionKeepsTheLine()
    {
        scene->setRouteLines({ { metresFromCentre(0, 0), metresFromCentre(20, 0) } });
        pass();
        QCOMPARE(view->overlays(MapOverlayLevel::AboveLabels).size(), 2);
        scene->setMarauder(true);
        // Raising the revision makes the pass redraw the route although its points are the same.
        // The single add call checked below proves the redraw; the overlay count alone would also
        // hold if nothing had happened.
        scene->setRouteRevision(scene->routeRevision() + 1);
        view->calls.clear();
        pass();
        // The parchment look's footprints walk on the same casing and line.
        QCOMPARE(view->overlays(MapOverlayLevel::AboveLabels).size(), 2);
        QCOMPARE(callCount(view->calls, "addOverlays AboveLabels"), 1);
    }

    void markerUpdates_data()
    {
        QTest::addColumn<SceneEdit>("edit");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("readded");
        const NavMarker a
            = markerOf("a", NavMarker::Pin { QStringLiteral("mappin") }, metresFromCentre(0, 0), "A");
        const NavMarker b
            = markerOf("b", NavMarker::Friend { QStringLiteral("u-1") }, metresFromCentre(30, 0), "B");
        // The list is copied into the closure because the edit runs later, after this function has
        // returned. The revision goes up even when the markers are the same, so rows that expect
        // nothing show that content decides and not the number.
        const auto with = [](QList<NavMarker> markers) {
            return SceneEdit([markers](MapScene &s) {
                s.setMarkers(markers);
                s.setMarkersRevision(s.markersRevision() + 1);
            });
        };
        // The ids stay with their kinds and titles and only the coordinates swap, the one kind of
        // change here that is made in place.
        NavMarker aAtB = a, bAtA = b;
        aAtB.coordinate = b.coordinate;
        bAtA.coordinate = a.coordinate;
        NavMarker renamed = b;
        renamed.title = "B2";
        NavMarker otherSymbol = a;
        otherSymbol.kind = NavMarker::Pin { QStringLiteral("flag") };
        QTest::newRow("swapped places: both moved") << with({ aAtB, bAtA }) << 2 << 0;
        QTest::newRow("the same markers: nothing") << with({ a, b }) << 0 << 0;
        QTest::newRow("one title changed: all re-added") << with({ a, renamed }) << 0 << 2;
        QTest::newRow("a kind's value changed: all re-added") << with({ otherSymbol, b }) << 0 << 2;
        QTest::newRow("one more: all re-added")
            << with({ a, b, markerOf("c", NavMarker::Selected {}, metresFromCentre(1, 1)) }) << 0 << 3;
        QTest::newRow("order changed only: nothing moves") << with({ b, a }) << 0 << 0;
    }
    void markerUpdates()
    {
        QFETCH(SceneEdit, edit);
        QFETCH(int, moved);
        QFETCH(int, readded);
        scene->setMarkers(
            { markerOf("a", NavMarker::Pin { QStringLiteral("mappin") }, metresFromCentre(0, 0), "A"),
                markerOf("b", NavMarker::Friend { QStringLiteral("u-1") }, metresFromCentre(30, 0), "B") });
        pass();
        view->calls.clear();
        edit(*scene);
        pass();
        QCOMPARE(callCount(view->calls, "moveAnnotation"), moved);
        QCOMPARE(callCount(view->calls, "addAnnotation"), readded);
        // Replacing is all or nothing: a single changed title removes both starting markers, so
        // the count is 2 whatever the new list holds.
        QCOMPARE(callCount(view->calls, "removeAnnotation"), readded > 0 ? 2 : 0);
        QCOMPARE(view->annotationIds().size(), scene->markers().size());
    }

    /// Once the screen measured its chrome: a picked place shows in the middle of the free
    /// area, a fitted box inside it, and the guidance follow keeps the user at the follow point
    /// with the route ahead between the banner and the bottom bar.
    void camerasFrameInTheFreeArea()
    {
        view->setViewSize({ 390, 844 });
        // The insets take 106 and 400 of 844 points and leave 338, so the middle of the free area
        // is 147 points from the middle of the view. Centring in the whole view would miss the 0.5
        // point tolerance by far.
        const NavEdgeInsets sheet { 106, 0, 400, 0 };
        scene->setEdgeInsets(sheet);
        NavCameraCommand place;
        place.id = QUuid::createUuid();
        place.center = metresFromCentre(80, -40);
        place.zoom = 19.2;
        scene->setCamera(place);
        pass();
        QVERIFY(QLineF(pointAt(place.center), sheet.freeArea(view->viewSize()).center()).length() < 0.5);

        const NavEdgeInsets browse { 106, 0, 344, 90 };
        scene->setEdgeInsets(browse);
        scene->fitCamera({ metresFromCentre(-150, -90), metresFromCentre(140, 100) });
        pass();
        for (const NavLonLat &p : { metresFromCentre(-150, -90), metresFromCentre(140, 100) })
            QVERIFY(browse.freeArea(view->viewSize()).contains(pointAt(p)));

        const NavEdgeInsets guidance { 134, 0, 74, 84 };
        scene->setEdgeInsets(guidance);
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        NavFollow follow { 0, 19, 0.38, QUuid::createUuid(), {} };
        follow.keepInView = { metresFromCentre(0, 6), metresFromCentre(-40, 60) };
        scene->setFollow(follow);
        pass();
        QVERIFY(
            QLineF(pointAt(kMapCentre), MapFraming::followPoint(view->viewSize(), guidance, 0.38)).length()
            < 0.5);
        // Shrinking the free area by 20 points on each side asks for a margin, not just for
        // visibility.
        for (const NavLonLat &p : follow.keepInView)
            QVERIFY(guidance.freeArea(view->viewSize()).adjusted(20, 20, -20, -20).contains(pointAt(p)));
    }

    void cameraCommands_data()
    {
        QTest::addColumn<NavCameraCommand>("command");
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("bearing");
        // The rows are variations of one command and share its id. That does no harm because each
        // row gets a new coordinator, which has applied nothing yet.
        NavCameraCommand region { QUuid::createUuid(), metresFromCentre(100, 50), 18, true, std::nullopt,
            std::nullopt, 0.3 };
        NavCameraCommand fit2 = region;
        fit2.fit = QList<NavLonLat> { metresFromCentre(0, 0), metresFromCentre(200, 100) };
        fit2.bearing = 45;
        NavCameraCommand fit3 = region;
        fit3.fit = QList<NavLonLat> { metresFromCentre(0, 0), metresFromCentre(200, 100),
            metresFromCentre(300, 300) };
        NavCameraCommand turned = region;
        turned.bearing = 30;
        turned.animated = false;
        QTest::newRow("centre and zoom: a region") << region << "setRegion animated" << 0.0;
        QTest::newRow("two points: fitted, north up, bearing unused")
            << fit2 << "showMercatorRect animated" << 0.0;
        QTest::newRow("three points: centre and zoom instead") << fit3 << "setRegion animated" << 0.0;
        QTest::newRow("with a bearing: a turned camera") << turned << "setCamera" << 30.0;
    }
    void cameraCommands()
    {
        QFETCH(NavCameraCommand, command);
        QFETCH(QString, call);
        QFETCH(double, bearing);
        scene->setCamera(command);
        // The same command goes through two passes and may be applied once only; a second
        // application would pull the map back from wherever the user had moved it.
        pass();
        pass();
        QCOMPARE(cameraCalls(), QStringList { call });
        QCOMPARE(view->camera().bearing, bearing);
        // A fit counts only with exactly two points; with three the command's centre and zoom
        // apply, as in the rows without a fit.
        if (!command.fit || command.fit->size() != 2) {
            // Centred on the command's centre, showing max(width, 320) × metres per point at its
            // zoom (a turned camera from 1.4 times that distance).
            QVERIFY(std::abs(view->camera().centre.latitude - command.center.lat) < 1e-7);
            QVERIFY(std::abs(view->camera().centre.longitude - command.center.lon) < 1e-7);
            // For the turned row, 1.4 × 390 / 1.5 = 364 of the command's points are spread over
            // 844 points of view height. The ratio is 0.431, its log2 about -1.21, so a command of
            // zoom 18 gives a camera of zoom 19.21.
            const double expected
                = command.bearing ? command.zoom - std::log2(1.4 * 390 / (1.5 * 844)) : command.zoom;
            QVERIFY2(std::abs(view->camera().zoom - expected) < 0.05,
                qPrintable(QString::number(view->camera().zoom)));
        } else {
            const map::MapRegion r = view->region();
            QVERIFY(r.longitudeSpan > 200 / (111320.0 * std::cos(kMapCentre.lat * M_PI / 180)));
        }
        // A new id applies again.
        command.id = QUuid::createUuid();
        scene->setCamera(command);
        pass();
        QCOMPARE(cameraCalls().size(), 2);
    }

    void taps_data()
    {
        QTest::addColumn<QList<NavUnitShape>>("units");
        QTest::addColumn<NavLonLat>("at");
        QTest::addColumn<QStringList>("expected");
        const NavUnitShape room = unit("room", { { boxOfMetres(0, 0, 20, 20) } });
        // The corridor comes later in the list and covers (10, 10) as well, but the room still
        // gets the tap.
        const NavUnitShape corridor
            = unit("corridor", { { boxOfMetres(-10, 5, 40, 15) } }, QStringLiteral("corridor"));
        NavUnitShape ghost = unit("ghost", { { boxOfMetres(0, 0, 20, 20) } });
        ghost.ghost = true;
        // Two rings in one polygon: the second is a hole from 10 to 30 m, which makes (12, 12)
        // outside and (5, 5) inside.
        const NavUnitShape courtyard
            = unit("ring", { { boxOfMetres(0, 0, 40, 40), boxOfMetres(10, 10, 30, 30) } });
        // This room from 15 to 25 m lies wholly in that hole, and in its row it comes before the
        // courtyard. The search must go on past the later unit, whose outer ring contains the
        // point too.
        const NavUnitShape inHole = unit("inner", { { boxOfMetres(15, 15, 25, 25) } });
        // Here the two-point ring and the box are separate polygons of one unit; a bad first
        // polygon must not end the search through the rest.
        const NavUnitShape twoPoint = unit("flat",
            { { { metresFromCentre(0, 0), metresFromCentre(20, 20) } }, { boxOfMetres(50, 0, 70, 20) } });
        QTest::newRow("a room under a corridor is hit")
            << QList { room, corridor } << metresFromCentre(10, 10) << QStringList { "unit room" };
        QTest::newRow("ghosts are never hit")
            << QList { room, ghost } << metresFromCentre(10, 10) << QStringList { "unit room" };
        QTest::newRow("outside everything")
            << QList { room } << metresFromCentre(100, 100) << QStringList { "empty" };
        QTest::newRow("a courtyard is outside the room")
            << QList { courtyard } << metresFromCentre(12, 12) << QStringList { "empty" };
        QTest::newRow("a room drawn earlier inside a hole is hit")
            << QList { inHole, courtyard } << metresFromCentre(20, 20) << QStringList { "unit inner" };
        QTest::newRow("the room around the courtyard")
            << QList { courtyard } << metresFromCentre(5, 5) << QStringList { "unit ring" };
        QTest::newRow("a two-point outer ring is skipped, the valid polygon hits")
            << QList { twoPoint } << metresFromCentre(60, 10) << QStringList { "unit flat" };
    }
    void taps()
    {
        QFETCH(QList<NavUnitShape>, units);
        QFETCH(NavLonLat, at);
        QFETCH(QStringList, expected);
        scene->setUnits(units);
        pass();
        // The tap is given in view points, so it has to be turned back into a coordinate under the
        // same camera before units are searched.
        coordinator->handleTap(pointAt(at));
        QCOMPARE(tapped, expected);
    }

    void tapPointCanConsumeTheTap()
    {
        scene->setUnits({ unit("room", { { boxOfMetres(0, 0, 20, 20) } }) });
        std::optional<NavLonLat> seen;
        // Returning true claims the tap, so neither the unit nor the empty callback follows.
        scene->onTapPoint = [&](NavLonLat p) {
            seen = p;
            return true;
        };
        pass();
        coordinator->handleTap(pointAt(metresFromCentre(10, 10)));
        QVERIFY(tapped.isEmpty());
        QVERIFY(seen && std::abs(seen->lat - metresFromCentre(10, 10).lat) < 1e-9);
    }

    void tapOnMarkerSelectsOnlyTheMarker()
    {
        scene->setUnits({ unit("room", { { boxOfMetres(-40, -40, 40, 40) } }) });
        scene->setMarkers({ markerOf("selected", NavMarker::Selected {}, kMapCentre),
            markerOf("tr", NavMarker::Transition { true, true, QStringLiteral("3") },
                metresFromCentre(20, -20)) });
        pass();
        const QList<map::MapAnnotationId> ids = coordinator->markerAnnotations();
        const map::MapAnnotation pin = *view->annotation(ids[0]);
        // The pin's picture is drawn off its coordinate by centreOffset, so a finger on the
        // picture lands there and not on the coordinate.
        const QPointF onPin = pointAt(kMapCentre) + pin.centreOffset;
        // The two ways a tap can arrive must not both report: over a marker handleTap stays
        // silent, although the room lies below, and didSelectAnnotation names the marker.
        coordinator->handleTap(onPin);
        QVERIFY(tapped.isEmpty());
        const std::optional<map::MapAnnotationId> hit = view->annotationAt(onPin);
        QCOMPARE(hit, std::optional(ids[0]));
        coordinator->didSelectAnnotation(*hit);
        QCOMPARE(tapped, QStringList { "marker selected" });
        // The transition takes no taps: the room below gets it.
        tapped.clear();
        QVERIFY(!view->annotationAt(pointAt(metresFromCentre(20, -20))));
        coordinator->handleTap(pointAt(metresFromCentre(20, -20)));
        QCOMPARE(tapped, QStringList { "unit room" });
    }

    void buildingVisibility_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<NavBuildingsMode>("mode");
        QTest::addColumn<bool>("shown");
        // Both limits are included: 14.4 and 17.9 show buildings, 14.39 and 17.91 do not.
        QTest::newRow("14.39") << 14.39 << NavBuildingsMode::full << false;
        QTest::newRow("14.4") << 14.4 << NavBuildingsMode::full << true;
        QTest::newRow("17.9") << 17.9 << NavBuildingsMode::outlineOnly << true;
        QTest::newRow("17.91") << 17.91 << NavBuildingsMode::full << false;
        QTest::newRow("off") << 16.0 << NavBuildingsMode::off << false;
    }
    void buildingVisibility()
    {
        QFETCH(double, zoom);
        QFETCH(NavBuildingsMode, mode);
        QFETCH(bool, shown);
        scene->setBuildingsMode(mode);
        // This sets the scene's zoom alone; the view's camera still stands at 18 from init().
        scene->setVisibleRegion(kMapCentre, zoom);
        scene->setBuildingShapes({ building() });
        pass();
        QCOMPARE(coordinator->buildingsShown(), shown);
        QCOMPARE(view->overlays(MapOverlayLevel::AboveRoads).size(), shown ? 1 : 0);
        // A region report moves the visible zoom; the footprints follow it.
        lookAtCentre(16);
        coordinator->regionDidChange();
        QCOMPARE(coordinator->buildingsShown(), mode != NavBuildingsMode::off);
    }

    void regionReportWritesTheSceneFirst()
    {
        double reportedZoom = 0;
        scene->onRegionChange = [&](NavLonLat, double zoom, double) {
            reportedZoom = zoom;
            // A handler may read the scene, so the scene must already hold the new zoom when it is
            // called. A failing QCOMPARE leaves only this callback, but the failure still counts
            // against the test.
            QCOMPARE(scene->visibleZoom(), zoom);
        };
        lookAtCentre(17);
        coordinator->visibleRegionDidChange();
        QVERIFY2(std::abs(reportedZoom - 17) < 0.01, qPrintable(QString::number(reportedZoom)));
    }

    void recenterAnimatesOnceThenHoldsHalfASecond()
    {
        lookAtCentre(15);
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        scene->setFollow(NavFollow { 0, 19, 0, QUuid::createUuid(), {} });
        view->calls.clear();
        pass();
        QCOMPARE(callCount(view->calls, "setCamera animated"), 1);
        QVERIFY2(std::abs(view->camera().zoom - 19) < 0.02, qPrintable(QString::number(view->camera().zoom)));
        QCOMPARE(coordinator->cameraHoldUntil(), 1000.5);
        // The user walks on: frames within the hold do not move the camera.
        view->calls.clear();
        scene->setMe(NavMe { metresFromCentre(0, 3), std::nullopt, 3, std::nullopt, 1001, false });
        pass();
        clock->advance(0.2);
        QVERIFY(ticker->fire(1000.2, 1000.216));
        QCOMPARE(callCount(view->calls, "setCamera"), 0);
        // The hold is over, but the recentring animation still runs (a slow frame rate):
        // the follow waits for it rather than stopping its zoom half way.
        clock->advance(0.3);
        view->animating = true;
        QVERIFY(ticker->fire(1000.5, 1000.516));
        QCOMPARE(callCount(view->calls, "setCamera"), 0);
        view->animating = false;
        clock->advance(0.01);
        QVERIFY(ticker->fire(1000.51, 1000.526));
        // With hold and animation both over, the first frame follows the user by a plain camera
        // move; the second count shows that it is not animated.
        QCOMPARE(callCount(view->calls, "setCamera"), 1);
        QCOMPARE(callCount(view->calls, "setCamera animated"), 0);
        // A pinch ends the local follow at once.
        coordinator->handleUserGesture();
        QCOMPARE(tapped, QStringList { "pan" });
        view->calls.clear();
        clock->advance(0.1);
        // The test itself does not clear the scene's follow, so the gesture alone has to stop the
        // camera.
        ticker->fire(1000.6, 1000.616);
        QCOMPARE(callCount(view->calls, "setCamera"), 0);
    }

    void followPlacesTheDotBelowTheCentreAlongTheBearing()
    {
        lookAtCentre(18);
        scene->setMe(NavMe { kMapCentre, 90.0, 3, std::nullopt, 1000, false });
        // The 0.5 is a share of half the view height: 0.5 × 422 = 211 points below the middle, so
        // the dot is expected at y = 633. Across, it stays at 390 / 2 = 195.
        scene->setFollow(NavFollow { 90, 18, 0.5, QUuid::createUuid(), {} });
        pass();
        QCOMPARE(view->camera().bearing, 90.0);
        // Heading up the view: the dot sits a quarter of the view height below the centre.
        const QPointF dot = pointAt(kMapCentre);
        QVERIFY2(std::abs(dot.y() - (844 / 2.0 + 844 / 4.0)) < 1.0, qPrintable(QString::number(dot.y())));
        QVERIFY(std::abs(dot.x() - 195) < 1.0);
    }

    void recenterBeforeLayoutWaitsForTheFirstLaidOutFrame()
    {
        // A height of 1 stands for a view that has not been laid out. No useful camera can be
        // worked out from it, so the recentring has to stay pending instead of being counted as
        // done.
        view->setViewSize({ 390, 1 });
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        scene->setFollow(NavFollow { 0, 19, 0, QUuid::createUuid(), {} });
        pass();
        QCOMPARE(callCount(view->calls, "setCamera"), 0);
        view->setViewSize({ 390, 844 });
        pass();
        QCOMPARE(callCount(view->calls, "setCamera animated"), 1);
    }

    void guidanceEndTurnsNorthUpWithoutAnimation()
    {
        scene->setGuiding(true);
        // This pass lets the coordinator see guidance running; the end is noticed as a change from
        // one pass to the next.
        pass();
        map::MapCamera turned = view->camera();
        turned.bearing = 120;
        view->setCamera(turned, false);
        view->calls.clear();
        scene->setGuiding(false);
        pass();
        // The whole list is compared, so turning north up must be one camera call and redraw
        // nothing.
        QCOMPARE(view->calls, QStringList { "setCamera" });
        QCOMPARE(view->camera().bearing, 0.0);
    }

    void ownPositionViewFollowsTheScene()
    {
        scene->setMe(NavMe { kMapCentre, 45.0, 3, std::nullopt, 1000, true });
        pass();
        NavMeMKView *me = coordinator->meView();
        QVERIFY(me);
        QVERIFY(view->itemCoordinate(me));
        QCOMPARE(me->opacity(), 0.5);
        QVERIFY(me->coneVisible());
        QCOMPARE(me->rotorRotation(), 45.0);
        // The map turns: the rotor turns back by the camera's heading.
        map::MapCamera turned = view->camera();
        turned.bearing = 30;
        view->setCamera(turned, false);
        // No update pass is needed: the region report alone turns the rotor, to 45 - 30 = 15.
        coordinator->visibleRegionDidChange();
        QCOMPARE(me->rotorRotation(), 15.0);
        // Frames without a heading hide the cone; the dot stays.
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1001, false });
        pass();
        QVERIFY(!me->coneVisible());
        QVERIFY(me->isVisible());
        QCOMPARE(me->opacity(), 1.0);
        // Guidance stops the pulse; no position removes the view from the map.
        scene->setGuiding(true);
        pass();
        QVERIFY(!me->pulsing());
        scene->setMe(std::nullopt);
        pass();
        QVERIFY(!view->itemCoordinate(me));
        QVERIFY(!coordinator->meOnMap());
    }

    void footprintsTurnWithTheMap()
    {
        scene->setMarkers({ markerOf("f", NavMarker::Footstep { true, 90 }, kMapCentre) });
        pass();
        const map::MapAnnotation a = *view->annotation(coordinator->markerAnnotations().front());
        QVERIFY(!a.enabled);
        // viewRotation works out the angle from the heading passed in: 90 - 0 = 90 and 90 - 90 =
        // 0. The annotation can thus stay as it is while the map turns.
        QCOMPARE(a.viewRotation(0), 90.0);
        // Configured before the map turned to heading 90, drawn unrotated after.
        QCOMPARE(a.viewRotation(90), 0.0);
    }

    void withoutAMapOnlyTheAppearanceIsStored()
    {
        coordinator->setMap(nullptr);
        scene->setUnits({ unit("room", { { boxOfMetres(0, 0, 20, 20) } }) });
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        pass();
        // With no map attached the pass, the tap and the region report must all return without
        // using a view.
        coordinator->handleTap({ 10, 10 });
        coordinator->regionDidChange();
        QVERIFY(view->calls.isEmpty());
        coordinator->setMap(view.get());
        // The scene kept what was set meanwhile, so the first pass with a map draws the room and
        // the position.
        pass();
        QCOMPARE(callCount(view->calls, "addOverlays AboveRoads"), 1);
        QVERIFY(coordinator->meOnMap());
    }

    void nonFiniteInputIsSkipped()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // One NaN corner of three leaves two at most, too few for an area, so no overlay is
        // expected.
        scene->setUnits({ unit("bad", { { { { nan, 1 }, { 2, 2 }, { 3, 1 } } } }) });
        scene->setMe(NavMe { { nan, nan }, std::nullopt, 3, std::nullopt, 1000, false });
        // The command has neither a bearing nor a fit, so with a usable centre it would become a
        // setRegion call, which is the call counted below; the NaN centre must stop it.
        scene->setCamera(NavCameraCommand {
            QUuid::createUuid(), { nan, 0 }, 17, true, std::nullopt, std::nullopt, std::nullopt });
        pass();
        QVERIFY(!coordinator->meOnMap());
        QCOMPARE(callCount(view->calls, "setRegion"), 0);
        QCOMPARE(view->overlays(MapOverlayLevel::AboveRoads).size(), 0);
    }
};

QTEST_MAIN(TestMapKitCoordinator)
#include "tst_mapkitcoordinator.moc"
