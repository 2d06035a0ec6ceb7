// SPDX-License-Identifier: MIT
// The vector map back end against a recording vector map view: styles per look and the sources
// written only into a loaded style, layer switches, markers moved in place, taps through the
// feature query, camera commands applied once, the follow camera with its hold on a manual
// clock, the own position, and the faults it must not have (footprints turn with the map, ghost
// rooms written as JSON Booleans cannot be tapped).
#include "map/mapframing.h"
#include "map/maplibrecoordinator.h"
#include "map/maplibresources.h"
#include "map/mebranddotview.h"
#include "map/navmapoverlays.h"
#include "map/tests/coordinatorfixture.h"
#include "map/walkmeview.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/vectormap/recordingvectormapview.h"
#include "venue/location/smoothedposition.h"

#include <QtTest>
#include <functional>

using namespace qvn;
using namespace qvn::testing;
using vectormap::RecordingVectorMapView;
using vectormap::VectorFeature;

using SceneEdit = std::function<void(MapScene &)>;
using Features = QList<VectorFeature>;

namespace {

// A room of 10 by 10 metres whose id doubles as its label. Units that differ only by id therefore
// lie on top of each other.
NavUnitShape libreUnit(const QString &id, const QString &typeKey = QStringLiteral("room"))
{
    NavUnitShape u;
    u.id = id;
    u.polygons = { { boxOfMetres(0, 0, 10, 10) } };
    u.fill = QColor(0xDDDDDD);
    u.stroke = QColor(0x999999);
    u.typeKey = typeKey;
    u.label = id;
    return u;
}

// Keeps the calls that start with the prefix, in their recorded order, so a test can check one
// kind of call without listing the others. The arguments stay in the text and are compared too.
QStringList only(const QStringList &calls, const QString &prefix)
{
    QStringList out;
    for (const QString &c : calls) {
        if (c.startsWith(prefix))
            out << c;
    }
    return out;
}

// Builds a hit as the feature query would return it; the tap rows vary only the attributes.
VectorFeature feature(QVariantMap attributes)
{
    return { QStringLiteral("units-fill"), std::move(attributes) };
}

} // namespace

// Tests share one rhythm: attach the recording view, edit the scene, run pass(), then compare
// view->calls, the text log of what the coordinator asked of the view. Clearing that log just
// before the step of interest keeps setup calls out of the comparison. Calls in the other
// direction, from the coordinator to the scene's callbacks, are collected in heard.
class TestMapLibreCoordinator : public QObject
{
    Q_OBJECT

    std::unique_ptr<MapScene> scene;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ManualFrameTicker> ticker;
    std::unique_ptr<RecordingVectorMapView> view;
    std::unique_ptr<MapLibreCoordinator> coordinator;
    QStringList heard;

    // Runs one update of the coordinator by hand; scene edits are picked up here, so a test
    // decides exactly when they are seen. The dark flag is an argument of the pass and has to be
    // given again each time, or the look falls back to light.
    void pass(bool dark = false) { coordinator->update(dark, {}); }

    // Connects the view, which already records the style, zoom limit and opening camera calls.
    // Tests that check later camera moves clear the log after this.
    void attach(bool dark = false) { coordinator->setMap(view.get(), dark, kMapCentre); }

    // Leaves out annotation, source and style calls. setCamera, which the floor stack uses, is not
    // in the filter either, so tests of the stack look for it separately.
    QStringList cameraCalls() const
    {
        QStringList out;
        for (const QString &c : view->calls) {
            if (c.startsWith("setCenterCoordinate") || c.startsWith("setVisibleCoordinateBounds")
                || c.startsWith("setContentInset") || c.startsWith("setDirection"))
                out << c;
        }
        return out;
    }

private slots:
    // The view is created but not attached, so that a test can first set the view's size or the
    // scene's theme, or leave the view out altogether.
    void init()
    {
        scene = std::make_unique<MapScene>(kMapCentre);
        clock = std::make_unique<ManualClock>(1000);
        ticker = std::make_unique<ManualFrameTicker>();
        view = std::make_unique<RecordingVectorMapView>();
        coordinator = std::make_unique<MapLibreCoordinator>(*scene, *clock, *ticker, nullptr);
        // Resolves styles to fixed local paths. The recorded call shows only the file name, which
        // is what the tests compare.
        coordinator->setStyleUrlFunction([](StyleDocument::Variant variant) {
            return QUrl::fromLocalFile(QStringLiteral("/styles/") + StyleDocument::fileName(variant));
        });
        heard.clear();
        scene->onTapUnit = [this](const QString &id) { heard << "unit " + id; };
        scene->onTapMarker = [this](const QString &id) { heard << "marker " + id; };
        scene->onTapEmpty = [this] { heard << QStringLiteral("empty"); };
        scene->onUserPan = [this] { heard << QStringLiteral("pan"); };
        scene->onRegionChange = [this](NavLonLat, double zoom, double pitch) {
            heard << QStringLiteral("region %1 %2").arg(zoom).arg(pitch);
        };
    }
    // The coordinator holds a plain pointer to the view and so goes first. Scene, clock and ticker
    // stay until the next init() replaces them, when no coordinator refers to them any more.
    void cleanup()
    {
        coordinator.reset();
        view.reset();
    }

    // Theme and dark flag are both set before attaching, so the very first style must already be
    // the night parchment one rather than a default that is swapped afterwards. The exact list
    // also fixes the order: style, zoom limits, then the opening camera.
    void makingTheViewLoadsTheLookAndOpensOnTheCampus()
    {
        scene->setMarauder(true);
        attach(true);
        QCOMPARE(view->delegate(), coordinator.get());
        QCOMPARE(view->calls,
            (QStringList { "setStyleUrl qvn-style-parchmentNight-v4.json", "setZoomLimits 12 21",
                "setCenterCoordinate 16.6" }));
        QCOMPARE(view->centerCoordinate(), NavMapOverlays::coordinate(kMapCentre));
    }

    void sourcesWaitForTheStyleThenAllAreWrittenAtRevisionZero()
    {
        attach();
        // The second line has a single point and cannot be drawn as a line; the check further down
        // expects only the first in the route source.
        scene->setRouteLines(
            { { metresFromCentre(0, 0), metresFromCentre(20, 0) }, { metresFromCentre(5, 5) } });
        scene->setRouteDimmedLines({ { metresFromCentre(0, 0), metresFromCentre(0, 20) } });
        scene->setMarkers({ markerOf("pin", NavMarker::Pin { QStringLiteral("mappin") }, kMapCentre) });
        scene->setCamera(NavCameraCommand { QUuid::createUuid(), kMapCentre, 18, false, {}, {}, {} });
        scene->setUnits({ libreUnit("a") });
        // Revision 0 is the trap here: a coordinator that took 0 as already drawn would never
        // write the first units.
        scene->setUnitsRevision(0);
        view->calls.clear();
        pass();
        // Before the load: markers and the camera, no source.
        QCOMPARE(view->calls, (QStringList { "addAnnotations 1", "setCenterCoordinate 18" }));
        view->calls.clear();
        // The spy is made before the load so that it catches the one signal that the load must
        // send.
        QSignalSpy loaded(coordinator.get(), &MapLibreCoordinator::styleLoadedChanged);
        view->finishLoadingStyle();
        QCOMPARE(loaded.size(), 1);
        QVERIFY(coordinator->styleLoaded());
        QCOMPARE(coordinator->drawnRevisions().value("units"), QVariant(qint64(0)));
        // The floor stack writes its two sources too (empty while the stack is down).
        QStringList written = only(view->calls, "setSourceFeatures");
        // Sorted because the test asks which sources are written, each exactly once, and not in
        // which order.
        written.sort();
        QCOMPARE(written,
            (QStringList { "setSourceFeatures buildings", "setSourceFeatures floorstack",
                "setSourceFeatures floorstack-foot", "setSourceFeatures route", "setSourceFeatures route-dim",
                "setSourceFeatures units" }));
        QCOMPARE(callCount(view->calls, "addAnnotations"), 0); // annotations are not the style's
        QCOMPARE(view->sourceFeatures("units"), MapLibreSources::units(scene->units()));
        // The one-point line is left out.
        QCOMPARE(view->sourceFeatures("route"), MapLibreSources::route({ scene->routeLines().front() }));
        view->calls.clear();
        // Nothing has changed since the load, so this pass must find every revision already drawn
        // and stay silent.
        pass();
        QVERIFY(view->calls.isEmpty());
    }

    // All rows start from the light standard look. Markers are expected to be rebuilt exactly in
    // the rows where the dark flag changes; the parchment theme alone keeps the annotations and
    // swaps only the style.
    void aChangeOfLookReloadsTheStyle_data()
    {
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("markersRebuilt");
        QTest::newRow("dark mode") << false << true << "qvn-style-dark-v4.json" << true;
        QTest::newRow("parchment theme") << true << false << "qvn-style-parchment-v4.json" << false;
        QTest::newRow("parchment at night") << true << true << "qvn-style-parchmentNight-v4.json" << true;
    }
    void aChangeOfLookReloadsTheStyle()
    {
        QFETCH(bool, parchment);
        QFETCH(bool, dark);
        QFETCH(QString, file);
        QFETCH(bool, markersRebuilt);
        attach();
        scene->setMarkers({ markerOf("pin", NavMarker::Pin { QStringLiteral("mappin") }, kMapCentre) });
        scene->setRouteLines({ { metresFromCentre(0, 0), metresFromCentre(20, 0) } });
        view->finishLoadingStyle();
        // This pass settles the first look with its marker, so that the calls recorded after the
        // clear come from the change of look alone.
        pass();
        QVERIFY(coordinator->styleLoaded());
        view->calls.clear();
        scene->setMarauder(parchment);
        pass(dark);
        // Asking for a new style must reset the loaded state at once; otherwise the following pass
        // would write sources into a style that is going away.
        QVERIFY(!coordinator->styleLoaded());
        QCOMPARE(only(view->calls, "setStyleUrl"), QStringList { "setStyleUrl " + file });
        // The Boolean becomes the expected number of calls, 1 for a rebuild and 0 for none.
        QCOMPARE(callCount(view->calls, "removeAnnotations 1"), int(markersRebuilt));
        // Units that arrive before the new style has loaded are written with the load.
        scene->setUnits({ libreUnit("a") });
        pass(dark);
        QCOMPARE(callCount(view->calls, "setSourceFeatures"), 0);
        view->finishLoadingStyle();
        QCOMPARE(view->sourceFeatures("units"), MapLibreSources::units(scene->units()));
        // The route is drawn in every look, the parchment ones included.
        QCOMPARE(view->sourceFeatures("route"), MapLibreSources::route(scene->routeLines()));
        // The comparison above would also pass with two empty lists, so the count and the geometry
        // type are checked on their own.
        QCOMPARE(view->sourceFeatures("route").size(), std::size_t(1));
        QCOMPARE(
            view->sourceFeatures("route").front().geometryType(), mapstyle::StyleGeometryType::lineString);
    }

    // Each row edits a scene that already shows markers a and b, and lists every call the next
    // pass may make. The a and b built here must equal those in markerUpdates(), or a row would
    // test more than the change it is named for.
    void markerUpdates_data()
    {
        QTest::addColumn<SceneEdit>("edit");
        QTest::addColumn<QStringList>("calls");
        const NavMarker a
            = markerOf("a", NavMarker::Pin { QStringLiteral("mappin") }, metresFromCentre(0, 0), "A");
        const NavMarker b
            = markerOf("b", NavMarker::Friend { QStringLiteral("u-1") }, metresFromCentre(30, 0), "B");
        const auto with = [](QList<NavMarker> markers) {
            return SceneEdit([markers](MapScene &s) { s.setMarkers(markers); });
        };
        // Ids, kinds, titles and order stay the same and only the coordinates trade places. This
        // is the case that may move annotations instead of rebuilding them.
        NavMarker aAtB = a, bAtA = b;
        aAtB.coordinate = b.coordinate;
        bAtA.coordinate = a.coordinate;
        NavMarker renamed = b;
        renamed.title = "B2";
        NavMarker otherKind = a;
        otherKind.kind = NavMarker::Pin { QStringLiteral("fork.knife") };
        QTest::newRow("swapped coordinates move")
            << with({ aAtB, bAtA }) << QStringList { "moveAnnotation 1", "moveAnnotation 2" };
        QTest::newRow("same markers, new revision") << with({ a, b }) << QStringList {};
        QTest::newRow("a title changed")
            << with({ a, renamed }) << QStringList { "removeAnnotations 2", "addAnnotations 2" };
        QTest::newRow("a kind changed")
            << with({ otherKind, b }) << QStringList { "removeAnnotations 2", "addAnnotations 2" };
        // Any change beyond coordinates replaces the whole set: adding c removes the two old
        // annotations and adds three, not just one.
        QTest::newRow("one more") << with(
            { a, b, markerOf("c", NavMarker::Selected {}, metresFromCentre(9, 9)) })
                                  << QStringList { "removeAnnotations 2", "addAnnotations 3" };
        QTest::newRow("none left") << with({}) << QStringList { "removeAnnotations 2" };
        // The edit is a function rather than a marker list because this row leaves the markers
        // alone and changes the scene's appearance.
        QTest::newRow("appearance switch") << SceneEdit([](MapScene &s) {
            s.setDark(true);
        }) << QStringList { "setStyleUrl qvn-style-dark-v4.json", "removeAnnotations 2", "addAnnotations 2" };
    }
    void markerUpdates()
    {
        QFETCH(SceneEdit, edit);
        QFETCH(QStringList, calls);
        attach();
        scene->setMarkers(
            { markerOf("a", NavMarker::Pin { QStringLiteral("mappin") }, metresFromCentre(0, 0), "A"),
                markerOf("b", NavMarker::Friend { QStringLiteral("u-1") }, metresFromCentre(30, 0), "B") });
        pass();
        QCOMPARE(coordinator->markerAnnotations().size(), 2);
        edit(*scene);
        // The revision goes up in every row, including the one with equal markers. There the
        // coordinator has to look at the markers and still decide that nothing needs drawing.
        scene->setMarkersRevision(scene->markersRevision() + 1);
        view->calls.clear();
        // Takes the dark flag from the scene so that the appearance row reaches the coordinator;
        // in the other rows it is false.
        pass(scene->dark());
        QCOMPARE(view->calls, calls);
        QCOMPARE(coordinator->markerAnnotations().size(), scene->markers().size());
        // Annotation i must stand for marker i, after a move as well as after a rebuild, and lie
        // at that marker's coordinate.
        for (qsizetype i = 0; i < scene->markers().size(); ++i) {
            const auto drawn = view->annotation(coordinator->markerAnnotations().at(i));
            QVERIFY(drawn);
            QCOMPARE(drawn->coordinate, NavMapOverlays::coordinate(scene->markers().at(i).coordinate));
        }
    }

    // The drawn angle is the marker's bearing minus the map's direction: a bearing of 90 gives 90
    // on a north-up map, 0 once the map has turned to 90, and 60 at 30.
    void footprintsTurnWithTheMap()
    {
        attach();
        scene->setMarkers({ markerOf("f", NavMarker::Footstep { true, 90 }, kMapCentre),
            markerOf(
                "t", NavMarker::Transition { true, true, QStringLiteral("2") }, metresFromCentre(5, 0)) });
        pass();
        view->setCenterCoordinate(view->centerCoordinate(), 18, 90, false);
        // The extra pass after the turn shows that the annotation keeps its bearing and does not
        // take over the map's new direction.
        pass();
        const auto ids = coordinator->markerAnnotations();
        const map::MapAnnotation footstep = *view->annotation(ids.at(0));
        // Footsteps and transitions are disabled annotations, unlike a marker that is meant to be
        // picked.
        QVERIFY(!footstep.enabled);
        QVERIFY(!view->annotation(ids.at(1))->enabled);
        // Made while the map looked north, drawn along its bearing after the map turned to 90.
        QCOMPARE(footstep.viewRotation(0), 90.0);
        QCOMPARE(footstep.viewRotation(view->direction()), 0.0);
        view->setDirection(30, false);
        QCOMPARE(view->annotation(ids.at(0))->viewRotation(view->direction()), 60.0);
    }

    // The rows pin down the limit between flat and raised units: a pitch of exactly 12 is still
    // flat and 12.5 is raised. The buildings mode works independently of it: outlineOnly drops
    // only the names and keeps the fill layer visible, and off hides all three building layers
    // whatever the pitch.
    void layerSwitches_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("shown");
        const int full = int(NavBuildingsMode::full);
        QTest::newRow("flat") << 0.0 << full
                              << QStringList { "units-fill", "buildings-fill", "buildings-outline",
                                     "building-names" };
        QTest::newRow("pitch 12 exactly")
            << 12.0 << full
            << QStringList { "units-fill", "buildings-fill", "buildings-outline", "building-names" };
        QTest::newRow("above 12") << 12.5 << full
                                  << QStringList { "units-3d", "buildings-fill", "buildings-outline",
                                         "building-names" };
        QTest::newRow("outline only") << 0.0 << int(NavBuildingsMode::outlineOnly)
                                      << QStringList { "units-fill", "buildings-fill", "buildings-outline" };
        QTest::newRow("buildings off") << 45.0 << int(NavBuildingsMode::off) << QStringList { "units-3d" };
    }
    void layerSwitches()
    {
        QFETCH(double, pitch);
        QFETCH(int, mode);
        QFETCH(QStringList, shown);
        attach();
        view->finishLoadingStyle();
        scene->setBuildingsMode(NavBuildingsMode(mode));
        pass();
        view->setPitch(pitch);
        // The pitch changes after the last pass, so the switch between flat and raised units has
        // to happen in the region report itself, without waiting for an update.
        coordinator->regionDidChange(false);
        QStringList visible;
        const QStringList layers { "units-fill", "units-3d", "buildings-fill", "buildings-outline",
            "building-names" };
        for (const QString &layer : layers) {
            // An empty answer counts as hidden, so a layer that the view cannot report on fails
            // the rows that expect it.
            if (view->isLayerVisible(layer).value_or(false))
                visible << layer;
        }
        QCOMPARE(visible, shown);
    }

    // Features are listed in the order the query returns them, and the first one that qualifies
    // wins. Corridors, ghosts and features whose id is not text are passed over; if none is left,
    // the tap counts as empty. Ghost flags come both as Booleans and as numbers, because both
    // forms must be recognised.
    void taps_data()
    {
        QTest::addColumn<Features>("features");
        QTest::addColumn<QString>("heard");
        // Inserting the second map overwrites equal keys, so a row names only what differs from an
        // ordinary room.
        const auto room = [](const char *id, QVariantMap more = {}) {
            QVariantMap a { { "id", QString::fromLatin1(id) }, { "type_key", "room" }, { "ghost", false } };
            a.insert(more);
            return feature(a);
        };
        QTest::newRow("a room") << Features { room("r1") } << "unit r1";
        QTest::newRow("corridor above a room")
            << Features { room("c1", { { "type_key", "corridor" } }), room("r1") } << "unit r1";
        QTest::newRow("ghost as Boolean") << Features { room("g1", { { "ghost", true } }) } << "empty";
        QTest::newRow("ghost as number")
            << Features { room("g1", { { "ghost", 1 } }), room("r2") } << "unit r2";
        QTest::newRow("ghost 0 is no ghost") << Features { room("r3", { { "ghost", 0 } }) } << "unit r3";
        QTest::newRow("only ghosts and corridors")
            << Features { room("g1", { { "ghost", true } }), room("c1", { { "type_key", "corridor" } }) }
            << "empty";
        // A missing type key does not rule a feature out; only the corridor key does.
        QTest::newRow("no type key") << Features { feature({ { "id", "x1" } }) } << "unit x1";
        QTest::newRow("id not a text") << Features { feature({ { "id", 7 } }), room("r4") } << "unit r4";
        QTest::newRow("nothing") << Features {} << "empty";
    }
    void taps()
    {
        QFETCH(Features, features);
        // This local hides the member of the same name, hence this->heard in the comparison below.
        QFETCH(QString, heard);
        attach();
        view->finishLoadingStyle();
        QPointF asked;
        // Replaces the view's query with the row's features and notes the point, to show that the
        // tap position arrives unchanged.
        view->featuresAt = [&](QPointF point, const QStringList &) {
            asked = point;
            return features;
        };
        view->calls.clear();
        coordinator->didTap({ 120, 300 });
        QCOMPARE(this->heard, QStringList { heard });
        QCOMPARE(asked, QPointF(120, 300));
        // One query covers both unit layers, so rooms answer whether they are drawn flat or
        // raised, and building layers are not asked.
        QCOMPARE(only(view->calls, "visibleFeaturesAtPoint"),
            QStringList { "visibleFeaturesAtPoint units-fill,units-3d" });
    }

    // Returning true from onTapPoint ends the handling of the tap: no feature query is made and no
    // other tap callback runs.
    void tapPointCanConsumeTheTap()
    {
        attach();
        std::optional<NavLonLat> at;
        scene->onTapPoint = [&](NavLonLat p) {
            at = p;
            return true;
        };
        view->calls.clear();
        // The middle of a view of 390 by 844, so the reported coordinate must be the centre the
        // map opened on. The tolerance of a millionth of a degree is about 0.1 m.
        coordinator->didTap({ 195, 422 });
        QVERIFY(at);
        QVERIFY(std::abs(at->lon - kMapCentre.lon) < 1e-6 && std::abs(at->lat - kMapCentre.lat) < 1e-6);
        QVERIFY(heard.isEmpty());
        QCOMPARE(callCount(view->calls, "visibleFeaturesAtPoint"), 0);
    }

    void markerSelectionCallsOnTapMarker()
    {
        attach();
        scene->setMarkers({ markerOf("m1", NavMarker::Selected {}, kMapCentre) });
        pass();
        coordinator->didSelectAnnotation(coordinator->markerAnnotations().front());
        // An id that belongs to no marker must be ignored; heard therefore holds only the call for
        // m1.
        coordinator->didSelectAnnotation(999);
        QCOMPARE(heard, QStringList { "marker m1" });
    }

    // A command holds id, centre, zoom, whether to animate, points to fit, bearing and top inset,
    // in this order. The rows show which part wins when several are given.
    void cameraCommands_data()
    {
        QTest::addColumn<NavCameraCommand>("command");
        QTest::addColumn<QStringList>("calls");
        const QUuid id = QUuid::createUuid();
        const QList<NavLonLat> corners { metresFromCentre(-50, -50), metresFromCentre(50, 50) };
        QTest::newRow("centre and zoom") << NavCameraCommand { id, kMapCentre, 18, true, {}, {}, {} }
                                         << QStringList { "setCenterCoordinate 18 animated" };
        QTest::newRow("with a bearing") << NavCameraCommand { id, kMapCentre, 18, false, {}, 90.0, {} }
                                        << QStringList { "setCenterCoordinate 18 direction 90" };
        QTest::newRow("fit ignores the bearing") << NavCameraCommand { id, kMapCentre, 18, true, corners,
            90.0, {} } << QStringList { "setVisibleCoordinateBounds animated" };
        // One point has no extent to fit, so the command falls back to its own centre and zoom,
        // and still ignores the bearing because a fit was asked for.
        QTest::newRow("fit of one point")
            << NavCameraCommand { id, kMapCentre, 17, false, QList { kMapCentre }, 90.0, {} }
            << QStringList { "setCenterCoordinate 17" };
        QTest::newRow("empty fit") << NavCameraCommand { id, kMapCentre, 17, false, QList<NavLonLat> {}, {},
            {} } << QStringList { "setCenterCoordinate 17" };
        // The inset is a share of the view's height: 0.4 of 800 is 320. It has to be set before
        // the centre, since it decides where in the view that centre lands.
        QTest::newRow("top inset first") << NavCameraCommand { id, kMapCentre, 18, false, {}, {},
            0.4 } << QStringList { "setContentInset 320 0 0 0", "setCenterCoordinate 18" };
        // A coordinate that is not a number must not reach the view; the whole command is dropped
        // without a camera call.
        QTest::newRow("not finite") << NavCameraCommand { id, { qQNaN(), 0 }, 18, false, {}, {}, {} }
                                    << QStringList {};
    }
    void cameraCommands()
    {
        QFETCH(NavCameraCommand, command);
        QFETCH(QStringList, calls);
        // The height of 800 is what the inset row's 320 is worked out from.
        view->setViewSize({ 390, 800 });
        attach();
        view->calls.clear();
        scene->setCamera(command);
        pass();
        QCOMPARE(cameraCalls(), calls);
        // Once per id, however often the pass runs.
        view->calls.clear();
        pass();
        QCOMPARE(cameraCalls(), QStringList {});
    }

    void recenterMovesOnceToTheFollowZoomThenHolds()
    {
        // Attached at a zoom of 15 set by hand, so that reaching 19 below can only come from the
        // follow request.
        attach();
        view->setCenterCoordinate(view->centerCoordinate(), 15, false);
        const QUuid recenter = QUuid::createUuid();
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        scene->setFollow(NavFollow { 0, 19, 0.25, recenter, {} });
        view->calls.clear();
        pass();
        // The top inset is 0.25 of the height 844, which is 211. The new recenter id makes this
        // first move animated and takes the zoom from the request.
        QCOMPARE(cameraCalls(),
            (QStringList { "setContentInset 211 0 0 0", "setCenterCoordinate 19 direction 0 animated" }));
        // The hold is half a second from the move: 1000 plus 0.5.
        QCOMPARE(coordinator->cameraHoldUntil(), 1000.5);
        // The user pinches to 17; the walk goes on: no move within the hold, then at the
        // user's zoom, not animated, and the inset is not written again.
        view->setCenterCoordinate(view->centerCoordinate(), 17, 0, false);
        view->calls.clear();
        scene->setMe(NavMe { metresFromCentre(0, 3), std::nullopt, 3, std::nullopt, 1001, false });
        // The request is repeated with the same id, as happens while walking. It still says 19,
        // but that zoom counts only for a new recenter id.
        scene->setFollow(NavFollow { 0, 19, 0.25, recenter, {} });
        pass();
        clock->advance(0.2);
        // The frame at 1000.2 lies inside the hold. That fire() returns true shows that the follow
        // is still waiting for frames and has not simply stopped.
        QVERIFY(ticker->fire(1000.2, 1000.216));
        QCOMPARE(cameraCalls(), QStringList {});
        // The hold is over but a camera animation still runs (slow frames): the follow waits.
        clock->advance(0.31);
        // At 1000.51 the hold has run out, so only the running animation can be what keeps the
        // camera still.
        view->animating = true;
        QVERIFY(ticker->fire(1000.51, 1000.526));
        QCOMPARE(cameraCalls(), QStringList {});
        view->animating = false;
        clock->advance(0.01);
        QVERIFY(ticker->fire(1000.52, 1000.536));
        // The first free frame moves the camera at the pinched zoom of 17. The list is exact, so
        // it also rules out a second inset call or an animation.
        QCOMPARE(cameraCalls(), QStringList { "setCenterCoordinate 17 direction 0" });
        // A programmatic move keeps following; a pinch ends it at once and calls onUserPan.
        coordinator->regionWillChange(vectormap::ReasonProgrammatic, true);
        QVERIFY(coordinator->follow());
        coordinator->regionWillChange(vectormap::ReasonGesturePinch, false);
        QVERIFY(!coordinator->follow());
        QCOMPARE(heard, QStringList { "pan" });
        view->calls.clear();
        clock->advance(0.1);
        // The clock is well past the hold, so the silence shows that the pinch ended the follow
        // and not that it is merely waiting.
        ticker->fire(1000.6, 1000.616);
        QCOMPARE(cameraCalls(), QStringList {});
        // The next pass brings the request back; the same recenter id does not recentre.
        scene->setMe(NavMe { metresFromCentre(0, 6), std::nullopt, 3, std::nullopt, 1002, false });
        pass();
        QVERIFY(coordinator->follow());
        QCOMPARE(callCount(cameraCalls(), "setCenterCoordinate 19"), 0);
    }

    /// Once the screen measured its chrome, the follow shows the user and the route ahead
    /// between the banner and the bottom bar (zooming out as far as that needs), a new route
    /// ahead reframes, and a fitted box lands in the free area.
    void camerasFrameInTheFreeArea()
    {
        // The bounds are checked through the view's own projection of the coordinates rather than
        // by expected zoom values, so the test holds whatever zoom the framing picks.
        attach();
        const NavEdgeInsets guidance { 134, 0, 74, 84 };
        scene->setEdgeInsets(guidance);
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        NavFollow follow { 0, 19, 0.38, QUuid::createUuid(), {} };
        follow.keepInView = { metresFromCentre(0, 6), metresFromCentre(-40, 60) };
        scene->setFollow(follow);
        pass();
        const QRectF free = guidance.freeArea(view->viewSize());
        // Shrinks the free area by the margin on every side and asks whether the projected point
        // lies within it; a point that cannot be projected counts as outside.
        const auto inFree = [&](NavLonLat p, double margin) {
            const std::optional<QPointF> at = view->pointForCoordinate(NavMapOverlays::coordinate(p));
            return at && free.adjusted(margin, margin, -margin, -margin).contains(*at);
        };
        for (const NavLonLat &p : follow.keepInView)
            QVERIFY(inFree(p, 20));
        const QPointF me = *view->pointForCoordinate(NavMapOverlays::coordinate(kMapCentre));
        // Zooming out for the route must not shift the user, who stays within half a pixel of the
        // follow point.
        QVERIFY(QLineF(me, MapFraming::followPoint(view->viewSize(), guidance, 0.38)).length() < 0.5);
        // The same route ahead again moves nothing; the next step's does, with the same id.
        clock->advance(1);
        view->calls.clear();
        pass();
        QCOMPARE(cameraCalls(), QStringList {});
        // A single point 3 m ahead needs hardly any room, so the zoom rises until it is stopped at
        // kMaxKeepZoom. The recenter id has not changed; the new points alone cause the move.
        follow.keepInView = { metresFromCentre(0, 3) };
        scene->setFollow(follow);
        pass();
        QCOMPARE(callCount(cameraCalls(), QStringLiteral("setCenterCoordinate")), 1);
        QCOMPARE(view->zoomLevel(), MapFraming::kMaxKeepZoom);

        const NavEdgeInsets browse { 106, 0, 344, 90 };
        scene->setEdgeInsets(browse);
        // The follow is taken away first, so that the fitted box is the only thing steering the
        // camera in this pass.
        scene->setFollow(std::nullopt);
        scene->fitCamera({ metresFromCentre(-150, -90), metresFromCentre(140, 100) });
        pass();
        for (const NavLonLat &p : { metresFromCentre(-150, -90), metresFromCentre(140, 100) }) {
            const std::optional<QPointF> at = view->pointForCoordinate(NavMapOverlays::coordinate(p));
            QVERIFY(at && browse.freeArea(view->viewSize()).contains(*at));
        }
    }

    /// A centring command (the campus when browsing, a picked place) shows its centre half way
    /// down the free area and across in the view's middle, whatever columns stand at the sides.
    void aCentredPlaceShowsInTheViewsMiddle_data()
    {
        // The insets differ from side to side on purpose: centring in the free area would shift
        // the place sideways, and these rows would show it.
        QTest::addColumn<NavEdgeInsets>("insets");
        QTest::newRow("browse") << NavEdgeInsets { 106, 0, 0, 90 };
        QTest::newRow("browse with a panel") << NavEdgeInsets { 106, 0, 344, 90 };
        QTest::newRow("a column at the left") << NavEdgeInsets { 106, 70, 74, 0 };
    }
    void aCentredPlaceShowsInTheViewsMiddle()
    {
        QFETCH(NavEdgeInsets, insets);
        view->setViewSize({ 390, 844 });
        attach();
        scene->setEdgeInsets(insets);
        // The place lies away from the map's opening centre, so a command that was never carried
        // out cannot pass.
        const NavLonLat place = metresFromCentre(40, -30);
        scene->setCamera(NavCameraCommand { QUuid::createUuid(), place, 16.8, false, {}, {}, {} });
        pass();
        const std::optional<QPointF> at = view->pointForCoordinate(NavMapOverlays::coordinate(place));
        QVERIFY(at);
        QVERIFY2(QLineF(*at, MapFraming::placePoint(view->viewSize(), insets)).length() < 0.5,
            qPrintable(QStringLiteral("%1, %2").arg(at->x()).arg(at->y())));
        // Half of the view's width of 390, the same in every row.
        QVERIFY(std::abs(at->x() - 195) < 0.5);
    }

    /// While the floor stack is up its camera stays, however the followed user walks; once it
    /// is down the follow moves the camera again.
    void theRaisedFloorStackKeepsItsCameraWhileFollowing()
    {
        attach();
        view->finishLoadingStyle();
        const QUuid recenter = QUuid::createUuid();
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        scene->setFollow(NavFollow { 0, 19, 0.25, recenter, {} });
        pass();
        // The follow is shown to work before the stack goes up, so the later silence is due to the
        // stack.
        QCOMPARE(callCount(cameraCalls(), "setCenterCoordinate 19"), 1);
        scene->setFloorStack({ { "L0", "E", 0, 3, true }, { "L1", "1", 4, 7, false } });
        scene->setFloorStackFootprint({ metresFromCentre(-30, -20), metresFromCentre(30, -20),
            metresFromCentre(30, 20), metresFromCentre(-30, 20) });
        scene->setFloorStackRevision(scene->floorStackRevision() + 1);
        view->calls.clear();
        pass();
        QVERIFY(coordinator->floorStack().isUp());
        // The stack frames itself with setCamera, a call that cameraCalls() does not list; the
        // check on the follow below is therefore not disturbed by it.
        QCOMPARE(only(view->calls, "setCamera"), QStringList { "setCamera 2.2" });
        view->calls.clear();
        // Each step lasts a full second, twice the follow's hold, and brings a new position and a
        // frame. Without the raised stack every one of them would be a reason to move.
        for (int step = 1; step <= 3; ++step) {
            clock->advance(1);
            scene->setMe(
                NavMe { metresFromCentre(0, 3 * step), std::nullopt, 3, std::nullopt, 1000.0 + step, false });
            scene->setFollow(NavFollow { 0, 19, 0.25, recenter, {} });
            pass();
            QVERIFY(ticker->fire(1000.0 + step, 1000.016 + step));
        }
        QCOMPARE(cameraCalls(), QStringList {});
        // Taking the stack down means clearing both the levels and the footprint, then raising the
        // revision so that the pass notices.
        scene->setFloorStack({});
        scene->setFloorStackFootprint({});
        scene->setFloorStackRevision(scene->floorStackRevision() + 1);
        pass();
        QVERIFY(!coordinator->floorStack().isUp());
        view->calls.clear();
        clock->advance(1);
        scene->setMe(NavMe { metresFromCentre(0, 12), std::nullopt, 3, std::nullopt, 1004, false });
        pass();
        QVERIFY(ticker->fire(1004, 1004.016));
        // At least one call and not exactly one, because both the pass and the frame may move the
        // camera.
        QCOMPARE_GE(callCount(cameraCalls(), "setCenterCoordinate"), 1);
    }

    // An ordinary follow that would not change the picture is skipped. A request with a new
    // recenter id must go through all the same, animated, although the position, zoom and
    // direction are equal.
    void aRecenterIgnoresTheSkipTest()
    {
        attach();
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        scene->setFollow(NavFollow { 0, 18, 0, QUuid::createUuid(), {} });
        pass();
        // Moves past the hold, so that the empty result comes from the skip and not from waiting.
        clock->advance(1);
        view->calls.clear();
        pass(); // nothing moved: skipped
        QCOMPARE(cameraCalls(), QStringList {});
        scene->setFollow(NavFollow { 0, 18, 0, QUuid::createUuid(), {} });
        pass(); // nothing moved, but a new recentre
        QCOMPARE(cameraCalls(), QStringList { "setCenterCoordinate 18 direction 0 animated" });
    }

    // Even a new recenter id has nothing to centre on while the scene has no own position, so the
    // request must pass without any camera call.
    void withoutAnOwnPositionFollowingDoesNotMoveTheCamera()
    {
        attach();
        scene->setFollow(NavFollow { 0, 18, 0, QUuid::createUuid(), {} });
        view->calls.clear();
        pass();
        QCOMPARE(cameraCalls(), QStringList {});
    }

    void guidanceEndTurnsNorthUpAndClearsTheInset()
    {
        attach();
        scene->setGuiding(true);
        // The end of guidance is seen as a change between two passes, so a pass with guiding on
        // has to come first.
        pass();
        // Inset and direction are set directly on the view, to leave something that the end of
        // guidance has to undo.
        view->setContentInset({ 300, 0, 0, 0 });
        view->setDirection(120, false);
        view->calls.clear();
        scene->setGuiding(false);
        pass();
        QCOMPARE(cameraCalls(), (QStringList { "setContentInset 0 0 0 0", "setDirection 0 animated" }));
    }

    // Walks one own position through its states: an old fix with a heading, a turning map, a fresh
    // fix without a heading, guidance, and no position at all.
    void ownPositionViewFollowsTheScene()
    {
        attach();
        scene->setMe(NavMe { kMapCentre, 45.0, 3, std::nullopt, 1000, true });
        pass();
        WalkMeView *me = coordinator->meView();
        QVERIFY(me);
        QVERIFY(view->itemCoordinate(me));
        QVERIFY(me->brandDot());
        QVERIFY(me->live);
        // The last field of NavMe is true here, which dims the view to half; the fresh fix below
        // passes false and gets full opacity.
        QCOMPARE(me->opacity(), 0.5);
        QVERIFY(me->coneVisible());
        QCOMPARE(me->rotorRotation(), 45.0);
        QVERIFY(me->brandDot()->pulsing());
        // The map turns: the cone turns back by the map's direction.
        view->setDirection(30, false);
        // No pass runs between turning the map and the check, so the cone has to be corrected
        // while the region is still changing: heading 45 minus direction 30 is 15.
        coordinator->regionIsChanging();
        QCOMPARE(me->rotorRotation(), 15.0);
        // Fresh fix without heading: opaque, no cone.
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1001, false });
        pass();
        QVERIFY(!me->coneVisible());
        QCOMPARE(me->opacity(), 1.0);
        // Guidance stops the pulse; no position takes the view off the map.
        scene->setGuiding(true);
        pass();
        QVERIFY(!me->brandDot()->pulsing());
        scene->setMe(std::nullopt);
        pass();
        // The view item is only taken off the map, not destroyed; the same pointer is still used
        // here to ask for its coordinate.
        QVERIFY(!view->itemCoordinate(me));
        QVERIFY(!coordinator->meOnMap());
    }

    // Listeners may read the scene from inside onRegionChange, so the new centre must be stored
    // before the callback runs. The callback compares its argument with the scene's value at that
    // very moment.
    void regionReportWritesTheSceneFirst()
    {
        attach();
        view->setCenterCoordinate(NavMapOverlays::coordinate(metresFromCentre(100, 0)), 18.5, false);
        view->setPitch(30);
        NavLonLat seen;
        scene->onRegionChange = [&](NavLonLat centre, double zoom, double pitch) {
            seen = scene->visibleCenter();
            heard << QStringLiteral("region %1 %2").arg(zoom).arg(pitch);
            QCOMPARE(centre, seen);
        };
        coordinator->regionDidChange(true);
        QCOMPARE(heard, QStringList { "region 18.5 30" });
        QCOMPARE(scene->visibleZoom(), 18.5);
        QVERIFY(std::abs(seen.lon - metresFromCentre(100, 0).lon) < 1e-9);
    }

    // With no map set, a pass and the view's own notifications must all return quietly. What the
    // scene holds is not lost: after attaching, the next pass puts the own position on the map and
    // takes the follow over.
    void withoutAViewNothingIsTouched()
    {
        scene->setUnits({ libreUnit("room") });
        scene->setMe(NavMe { kMapCentre, std::nullopt, 3, std::nullopt, 1000, false });
        scene->setFollow(NavFollow { 0, 18, 0, QUuid::createUuid(), {} });
        pass(true);
        coordinator->didTap({ 10, 10 });
        coordinator->regionDidChange(false);
        coordinator->didFinishLoadingStyle();
        QVERIFY(view->calls.isEmpty());
        QVERIFY(!coordinator->follow()); // taken over only by a pass that has the view
        attach(true);
        QCOMPARE(only(view->calls, "setStyleUrl"), QStringList { "setStyleUrl qvn-style-dark-v4.json" });
        pass(true);
        QVERIFY(coordinator->meOnMap());
        QVERIFY(coordinator->follow());
        // Detaching has to clear the view's delegate as well, or the view would keep pointing at a
        // coordinator that no longer serves it.
        coordinator->setMap(nullptr, true, kMapCentre);
        QCOMPARE(view->delegate(), nullptr);
    }
};

QTEST_MAIN(TestMapLibreCoordinator)
#include "tst_maplibrecoordinator.moc"
