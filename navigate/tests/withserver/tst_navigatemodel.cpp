// SPDX-License-Identifier: MIT
// The navigate model's fields, notifications and start-up, and its floors, buildings and room
// shapes, against the dev server on loopback (the sample campus, and the fixture venue for the
// edge cases: a one-level building named by its code, a storeroom under 4 m², duplicate level
// ids, a corrupt floor plan, a building without levels).
#include "map/mapgeometry.h"
#include "map/mappalette.h"
#include "navigate/navfloors.h"
#include "navigate/tests/withserver/navtestenv.h"
#include "tools/devserver/devfaults.h"
#include "ui/themestore.h"

#include <QThreadPool>

using namespace qvn;
using namespace qvn::testing;

using Writer = std::function<void(NavigateModel &)>;

namespace {

/// Where the region callback is sent: a point in the fixture building of that code.
NavLonLat inFixture(const QString &code)
{
    // A code not tested here falls through to the BOX point, so a misspelt code gives a real place
    // in the wrong building and no error. The points share one latitude and lie at least 0.01
    // degrees apart in longitude.
    if (code == QLatin1String("ONE"))
        return { 8.5005, 47.3005 };
    if (code == QLatin1String("TWO"))
        return { 8.5105, 47.3005 };
    if (code == QLatin1String("DUP"))
        return { 8.5205, 47.3005 };
    return { 8.5405, 47.3005 }; // BOX
}

/// Far from every building.
const NavLonLat kNowhere { 8.0, 47.0 };

// Calls the scene's region callback directly, in place of a map view, so whatever the model does
// synchronously has happened when this returns. It relies on the callback the model installs at
// construction, which freshModel checks.
void region(NavEnv &env, NavLonLat at, double zoom)
{
    env.scene().onRegionChange(at, zoom, 0);
}

// Fills in just the level and the kind, which is enough for choosing a floor from a route; the leg
// has no coordinates and cannot be walked.
RouteLegDTO leg(const QString &levelId, const QString &kind)
{
    RouteLegDTO l;
    l.levelId = levelId;
    l.kind = kind;
    return l;
}

// Keeps the order of the scene's list, so a comparison against it checks the order of the shapes
// as well as which ones are present.
QStringList unitIds(const MapScene &scene)
{
    QStringList ids;
    for (const NavUnitShape &s : scene.units())
        ids << s.id;
    return ids;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the suffix _data fills the table for
// the test it is named after. The tests build their own NavEnv, so none depends on a model another
// one left behind. Time rules are driven with env.advance(), and results that arrive later are
// awaited with finish() or the QTRY macros. Where nothing should happen, events are pumped first
// so that a wrong late result has the chance to show.
class TestNavigateModel : public QObject
{
    Q_OBJECT

private slots:
    // Looks at the model between construction and start(): the defaults must be in place and the
    // scene callbacks connected, but no venue read yet.
    void freshModel()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QCOMPARE(m.zoom(), 16.6);
        QCOMPARE(m.focusedBuilding(), QStringLiteral("HG"));
        QVERIFY(m.liveTrack() == LiveTrackState::off());
        QVERIFY(m.guideScreenVisible());
        QCOMPARE(m.lastFootstepS(), -1000.0);
        QCOMPARE(m.lastDrawnS(), -1000.0);
        QCOMPARE(m.avoidRefreshS(), 60.0);
        QVERIFY(m.studySort() == StudySort::best);
        QCOMPARE(m.headingEMA().alpha, 0.25);
        QVERIFY(!m.headingEMA().value);
        QCOMPARE(m.liveFloor().policy, (LiveTrackPolicy { 15, 2.5, 0.9, 18.6 }));
        QVERIFY(!m.levelId());
        QVERIFY(!m.started());
        QVERIFY(!m.venue().hasIndex());
        QVERIFY(!env.scene().camera());
        // The callbacks must be set before start(), because the scene can be tapped or moved while
        // the venue is still loading.
        QVERIFY(env.scene().onTapUnit && env.scene().onTapMarker && env.scene().onTapEmpty
            && env.scene().onTapPoint && env.scene().onRegionChange && env.scene().onTapFloor
            && env.scene().onUserPan);
        // Constructing the model must not ask the server for anything; loading belongs to start().
        QCOMPARE(dev::DevVenueFiles::of(env.server.server())->totalRequests(), 0);
    }

    // Each row names a signal, a write and the number of signals expected when that write is made
    // twice. A count of 1 means the setter compares and stays silent on an equal value; a count of
    // 2 means it announces without comparing.
    void notifyRule_data()
    {
        // The signal is stored as the text made by SIGNAL(), so a misspelt name still compiles.
        // The spy would then count 0, and as the rows expect at least 1, the row would fail.
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<Writer>("write");
        QTest::addColumn<int>("expected");
        auto row = [](const char *name, const char *sig, Writer w, int n) {
            QTest::newRow(name) << QByteArray(sig) << w << n;
        };
        row(
            "focusedBuilding", SIGNAL(focusedBuildingChanged()),
            [](NavigateModel &m) { m.setFocusedBuilding(QStringLiteral("NW")); }, 1);
        row(
            "levelId", SIGNAL(levelIdChanged()), [](NavigateModel &m) { m.setLevelId(QStringLiteral("L")); },
            1);
        row(
            "zoom", SIGNAL(zoomChanged()), [](NavigateModel &m) { m.setZoom(18); }, 1);
        row(
            "toast", SIGNAL(toastChanged()), [](NavigateModel &m) { m.setToast(QStringLiteral("Hi")); }, 1);
        row(
            "query", SIGNAL(queryChanged()), [](NavigateModel &m) { m.setQuery(QStringLiteral("lib")); }, 1);
        row(
            "mode", SIGNAL(modeChanged()), [](NavigateModel &m) { m.setMode(NavMode::food); }, 1);
        row(
            "selection by id", SIGNAL(selectionChanged()),
            [](NavigateModel &m) {
                // The counter is static so that it survives between the two calls: the first hit
                // has lon 1, the second lon 2, both with the id "same". One signal for the two
                // writes shows that selections are compared by id and not by content.
                static int moved = 0;
                SearchHitDTO hit;
                hit.id = QStringLiteral("same");
                hit.lon = ++moved; // another payload, the same selection
                m.setSelection(NavSelection::place(hit));
            },
            1);
        row(
            "liveTrack by case and reason", SIGNAL(liveTrackChanged()),
            [](NavigateModel &m) { m.setLiveTrack(LiveTrackState::paused(LiveTrackPauseReason::UserMoved)); },
            1);
        row(
            "browseHeadingUp", SIGNAL(browseHeadingUpChanged()),
            [](NavigateModel &m) { m.setBrowseHeadingUp(true); }, 1);
        row(
            "studySort", SIGNAL(studySortChanged()),
            [](NavigateModel &m) { m.setStudySort(StudySort::closest); }, 1);
        row(
            "routeError", SIGNAL(routeErrorChanged()),
            [](NavigateModel &m) { m.setRouteError(QStringLiteral("No route")); }, 1);
        row(
            "reportNote", SIGNAL(reportNoteChanged()),
            [](NavigateModel &m) { m.setReportNote(QStringLiteral("x")); }, 1);
        row(
            "canteenImages", SIGNAL(canteenImagesChanged()),
            [](NavigateModel &m) {
                m.setCanteenImages({ { QStringLiteral("c"), QStringLiteral("u") } });
            },
            1);
        // The five announced on every write.
        row(
            "levelFeatures", SIGNAL(levelFeaturesChanged()), [](NavigateModel &m) { m.setLevelFeatures({}); },
            2);
        row(
            "allStudyRooms", SIGNAL(allStudyRoomsChanged()), [](NavigateModel &m) { m.setAllStudyRooms({}); },
            2);
        row(
            "studyRooms", SIGNAL(studyRoomsChanged()), [](NavigateModel &m) { m.setStudyRooms({}); }, 2);
        // Both writes pass an equal, default-made session, so the count of 2 shows that this
        // setter does not compare. Code listening to such a signal must cope with being called
        // when nothing differs.
        row(
            "guide", SIGNAL(guideChanged()), [](NavigateModel &m) { m.setGuide(GuideSession {}); }, 2);
        row(
            "routeSession", SIGNAL(routeSessionChanged()),
            [](NavigateModel &m) { m.setRouteSession(NavRouteSession {}); }, 2);
    }
    // The model is never started here, so no loading adds signals of its own to the count.
    void notifyRule()
    {
        QFETCH(QByteArray, signal);
        QFETCH(Writer, write);
        QFETCH(int, expected);
        NavEnv env(NavEnv::Venue::fixture);
        // The spy has to be connected before the first write, or that write's signal would be
        // missed.
        QSignalSpy spy(env.model.get(), signal.constData());
        write(*env.model);
        write(*env.model); // the same value again
        QCOMPARE(spy.count(), expected);
    }

    // Changing the mode clears the selection, as the last step shows. Setting the mode that is
    // already active must therefore return early, or it would throw away what the user has
    // selected.
    void modeRunsOnlyOnChange()
    {
        NavEnv env(NavEnv::Venue::fixture);
        NavigateModel &m = *env.model;
        m.setMode(NavMode::friends);
        m.setSelection(NavSelection::friendUser(QStringLiteral("7")));
        m.setMode(NavMode::friends); // the same mode: no mode change, the selection stays
        QCOMPARE(m.selectionId(), QStringLiteral("friend-7"));
        m.setMode(std::nullopt);
        QVERIFY(!m.selection());
    }

    // Three starting positions: on a level of HG itself, at HG's coordinates but with a level id
    // from NW, and no position at all.
    void start_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own level") << "own";
        QTest::newRow("other building's level") << "other";
        QTest::newRow("no position") << "none";
    }
    // The position's level is shown only if it belongs to the focused building; with NW's level or
    // without a position the ground floor is chosen. The second half starts the same model again
    // and expects no further work.
    void start()
    {
        QFETCH(QString, kind);
        NavEnv env;
        // The sample campus read through a store of its own, to pick levels for the position.
        NavEnv probe;
        QVERIFY(probe.start());
        const auto hg = probe.venue().building(QStringLiteral("HG"));
        const auto nw = probe.venue().building(QStringLiteral("NW"));
        // HG needs at least two levels, otherwise there is none that differs from the ground floor
        // and the "own" case could not be told from the default.
        QVERIFY(hg && nw && hg->levels.size() >= 2);
        const QString ground = VenueStore::groundLevel(*hg)->id;
        QString upper;
        // Takes the first level that is not the ground level, whether it lies above or below it;
        // the test needs only that it differs from the default.
        for (const auto &l : hg->levels) {
            if (l.id != ground) {
                upper = l.id;
                break;
            }
        }
        if (kind == QLatin1String("own"))
            env.position(hg->lon, hg->lat, upper, QStringLiteral("HG"));
        else if (kind == QLatin1String("other"))
            env.position(hg->lon, hg->lat, nw->levels.first().id, QStringLiteral("HG"));

        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        QVERIFY(m.venue().hasIndex());
        QCOMPARE(m.focusedBuilding(), QStringLiteral("HG"));
        QCOMPARE(m.levelIdText(), kind == QLatin1String("own") ? upper : ground);
        QVERIFY(!m.levelFeatures().isEmpty());
        QCOMPARE(env.scene().buildingShapes().size(), probe.venue().campusBuildings().size());
        const auto camera = env.scene().camera();
        QVERIFY(camera);
        // The first view is set at once, without a flight from wherever the map stood before.
        QVERIFY(!camera->animated);
        // Without a position the map opens on a fixed campus view at zoom 16.8 with no
        // own-position marker. With one it opens on the position at zoom 18, even when the
        // position's level was not usable.
        if (kind == QLatin1String("none")) {
            QCOMPARE(camera->center, (NavLonLat { 8.5, 47.3 }));
            QCOMPARE(camera->zoom, 16.8);
            QVERIFY(!env.scene().me());
        } else {
            QCOMPARE(camera->center, (NavLonLat { hg->lon, hg->lat }));
            QCOMPARE(camera->zoom, 18.0);
            QVERIFY(env.scene().me());
        }

        // Again: nothing runs twice, the camera stays. The walk graph loads in the background
        // after the first start; counted once it is in, its request cannot land in between.
        QTRY_VERIFY(m.venue().hasGraph());
        // The command's id is compared because a repeated move to the same place would leave
        // centre and zoom equal and go unnoticed.
        const QUuid first = camera->id;
        const auto requests = dev::DevVenueFiles::of(env.server.server())->totalRequests();
        QVERIFY(env.start());
        QCOMPARE(env.scene().camera()->id, first);
        QCOMPARE(dev::DevVenueFiles::of(env.server.server())->totalRequests(), requests);
    }

    // A start that finds no venue still completes, so the result of start() does not tell whether
    // floors are there; hasIndex() does. Such a start must not count as done, or the second one
    // would return early and leave the map without rooms.
    void startAfterAFailedStartLoadsTheFloors()
    {
        // The server fails its bundles and nothing is cached: the first start finds no venue.
        NavEnv env;
        dev::DevFaults faults;
        faults.errorStatus = 500;
        faults.pathPrefix = QStringLiteral("/api/bundles/");
        env.server.server().setFaults(faults);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        QVERIFY(!m.venue().hasIndex());
        QVERIFY(m.levelFeatures().isEmpty());
        // The server is back; a retry and a start (as the error pill's Retry does) bring the floors.
        env.server.server().setFaults({});
        // The retry comes first, so the second start finds the venue already read and still has to
        // load the floors.
        QVERIFY(finish(m.venue().retry()));
        QVERIFY(env.start());
        QVERIFY(m.venue().hasIndex());
        QVERIFY(!m.levelFeatures().isEmpty());
    }

    void startPositionPicksBuilding()
    {
        // A position without a building code focuses the building around it.
        NavEnv env(NavEnv::Venue::fixture);
        // Latitude comes first here, the reverse of NavLonLat: 47.3005, 8.5005 is the point
        // inFixture gives for ONE.
        env.manager.fix(47.3005, 8.5005, 5, env.clock.now());
        QCoreApplication::processEvents();
        // The fix has to reach the location object before start() runs, since the position known
        // at that moment decides which building is focused.
        QTRY_VERIFY(env.location->current());
        QVERIFY(env.start());
        QCOMPARE(env.model->focusedBuilding(), QStringLiteral("ONE"));
        QCOMPARE(env.model->levelIdText(), QStringLiteral("QHV.ONE.0"));
    }

    // Unlike the test with the retry, here start() alone has to recover. After the failed load the
    // model keeps its default building HG, has no level, draws no building shapes and shows the
    // campus view at zoom 16.8.
    void startAfterFailedLoad()
    {
        NavEnv env;
        env.server.server().setFaults(dev::DevFaults::unavailable());
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        QVERIFY(!m.venue().hasIndex());
        QVERIFY(!m.levelId());
        QCOMPARE(m.focusedBuilding(), QStringLiteral("HG"));
        QVERIFY(env.scene().buildingShapes().isEmpty());
        QCOMPARE(env.scene().camera()->zoom, 16.8);

        env.server.server().setFaults({});
        QVERIFY(env.start()); // the full sequence again
        QVERIFY(m.venue().hasIndex());
        QVERIFY(m.levelId());
        QVERIFY(!env.scene().buildingShapes().isEmpty());
    }

    // Destroys the model while its start is still under way. There is no result to compare at the
    // end: the test passes if the late answers arrive without touching freed memory.
    void destroyedMidLoad()
    {
        NavEnv env;
        detach(env.model->start(), "start");
        // A QPointer becomes null when its object is deleted, so the check after the reset shows
        // that the store goes away together with the model.
        QPointer<VenueStore> store = &env.venue();
        // Gone while the start waits for the footprints and the first floor plan.
        QTRY_VERIFY(store->hasIndex());
        env.model.reset();
        QVERIFY(store.isNull());
        // Whatever was asked for still arrives; nothing may touch the model.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // The order matters: once the workers have finished, the events they posted to this thread
        // are still queued, and the last processEvents() delivers them.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // ---- floors -------------------------------------------------------------------------

    void indoorZoomHysteresis()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.0"));
        // On the way in, 17.3 is not yet enough and 17.4 switches on. On the way out 17.2 and 17.1
        // keep it on, although 17.2 was off before; 17.0 below then switches it off.
        const QList<std::pair<double, bool>> steps
            = { { 17.2, false }, { 17.3, false }, { 17.4, true }, { 17.2, true }, { 17.1, true } };
        for (const auto &[zoom, indoor] : steps) {
            region(env, kNowhere, zoom);
            QCOMPARE(m.indoorZoom(), indoor);
            QCOMPARE(m.zoom(), zoom);
        }
        QVERIFY(!env.scene().units().isEmpty());
        m.handleUnitTap(QStringLiteral("t0-hall"));
        QCOMPARE(m.selectedUnitId(), std::optional<QString>(QStringLiteral("t0-hall")));
        // Leaving indoor zoom also drops the selected room, the drawn rooms and the key of the
        // faded floors. A selection kept here would point at a room no longer on the map.
        region(env, kNowhere, 17.0);
        QVERIFY(!m.indoorZoom());
        QVERIFY(!m.selectedUnitId());
        QVERIFY(env.scene().units().isEmpty());
        QVERIFY(m.fadedFloorKey().isEmpty());
    }

    // The floor stack closes by itself when the map is zoomed far out: 15.5 still keeps it, 15.4
    // ends it. Opening it gives a selection tick, whereas the automatic closing is silent, because
    // the user did not press anything.
    void floorStackZoomOut()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        region(env, kNowhere, 17.5);
        env.feedback.clear();
        m.setFloorStack(true, true);
        QVERIFY(m.floorStackOn());
        QCOMPARE(env.feedback.log(), QStringList { "selection" });
        QCOMPARE(env.scene().buildingsMode(), NavBuildingsMode::outlineOnly);
        // The three entries are TWO's levels -1, 0 and 1. They are filled in after the call
        // returns, hence the wait, while the mode and the outline-only buildings change at once.
        QTRY_COMPARE(env.scene().floorStack().size(), 3);
        QVERIFY(env.scene().floorStackFootprint().size() >= 3);
        region(env, kNowhere, 15.5);
        QVERIFY(m.floorStackOn());
        env.feedback.clear();
        region(env, kNowhere, 15.4);
        QVERIFY(!m.floorStackOn());
        QCOMPARE(env.feedback.log(), QStringList {});
        QCOMPARE(env.scene().buildingsMode(), NavBuildingsMode::full);
    }

    // The stack needs both a building with more than one level and a suitable map style. The two
    // negative rows each break one of these conditions and leave the other met.
    void floorStackAvailability_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("on");
        QTest::newRow("three levels, vector map") << "TWO" << int(AppSettings::MapStyle::olvex) << true;
        QTest::newRow("one level") << "ONE" << int(AppSettings::MapStyle::olvex) << false;
        QTest::newRow("system map") << "TWO" << int(AppSettings::MapStyle::apple) << false;
    }
    void floorStackAvailability()
    {
        QFETCH(QString, building);
        QFETCH(int, style);
        QFETCH(bool, on);
        NavEnv env(NavEnv::Venue::fixture);
        env.settings->setMapStyle(AppSettings::MapStyle(style));
        QVERIFY(env.start());
        QVERIFY(finish(env.model->switchBuilding(building, std::nullopt)));
        region(env, kNowhere, 17.5);
        // Read after the building switch and the zoom, so that only setFloorStack() lies between
        // the two readings. An equal revision shows that a refused request does not even begin to
        // build a stack.
        const qint64 revision = env.scene().floorStackRevision();
        env.model->setFloorStack(true, true);
        QCOMPARE(env.model->floorStackOn(), on);
        if (!on)
            QCOMPARE(env.scene().floorStackRevision(), revision); // nothing started
    }

    // The building under the map centre is looked up at most once per 0.8 s. The lookup at time 0
    // picks ONE, the move at 0.5 s is ignored, and the one at 0.5 + 0.4 = 0.9 s picks TWO.
    void buildingCheckOncePerInterval()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        region(env, inFixture(QStringLiteral("ONE")), 17.5);
        QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.ONE.0"));
        env.advance(0.5);
        region(env, inFixture(QStringLiteral("TWO")), 17.5); // within 0.8 s: not checked
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(m.focusedBuilding(), QStringLiteral("ONE"));
        env.advance(0.4);
        region(env, inFixture(QStringLiteral("TWO")), 17.5);
        // The focus changes within the callback and can be compared directly; the level follows
        // later and has to be awaited.
        QCOMPARE(m.focusedBuilding(), QStringLiteral("TWO"));
        QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.0"));
        // Below zoom 17 the centre decides nothing.
        env.advance(1);
        region(env, inFixture(QStringLiteral("ONE")), 16.9);
        QCOMPARE(m.focusedBuilding(), QStringLiteral("TWO"));
    }

    // With a route set, panning changes the floor only for buildings the route enters, and the
    // floor comes from the route instead of the building's default.
    void routeAcrossBuildings()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        QVERIFY(finish(m.switchBuilding(QStringLiteral("ONE"), std::nullopt)));
        NavRouteSession session;
        // TWO appears with three legs: stairs on 1, a walk on -1 and a walk on 0. Level 0 is also
        // the floor TWO opens on without a route, so ending on -1 shows that the first leg other
        // than stairs was taken, in route order.
        session.route.legs = { leg(QStringLiteral("QHV.ONE.0"), QStringLiteral("walk")),
            leg(QStringLiteral("QHV.TWO.1"), QStringLiteral("stairs")),
            leg(QStringLiteral("QHV.TWO.-1"), QStringLiteral("walk")),
            leg(QStringLiteral("QHV.TWO.0"), QStringLiteral("walk")) };
        m.setRouteSession(session);
        region(env, inFixture(QStringLiteral("DUP")), 17.5); // the route does not enter it
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.ONE.0"));
        // Moves past the 0.8 s interval, otherwise the next region change might be ignored for its
        // timing and not for the route.
        env.advance(1);
        region(env, inFixture(QStringLiteral("TWO")), 17.5);
        QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.-1")); // the stairs leg is skipped
        QCOMPARE(m.focusedBuilding(), QStringLiteral("TWO"));
    }

    // While guidance runs, moving the map over another building must not change the focused
    // building or its floor, as guidance decides what is shown. No route is needed for this; the
    // guide session alone is enough.
    void guidanceHoldsBuilding()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        GuideSession guide;
        guide.state = GuideState::guiding(true);
        m.setGuide(guide);
        region(env, inFixture(QStringLiteral("ONE")), 17.5);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(m.focusedBuilding(), QStringLiteral("TWO"));
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.0"));
        QVERIFY(m.indoorZoom()); // zoom and indoor zoom still follow
    }

    void roomShapesAndFadedFloors()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        // Neighbours are listed from below to above. The top level has only the one below it, and
        // an unknown id gives an empty list.
        QCOMPARE(
            m.adjacentLevelIds(QStringLiteral("QHV.TWO.0")), (QStringList { "QHV.TWO.-1", "QHV.TWO.1" }));
        QCOMPARE(m.adjacentLevelIds(QStringLiteral("QHV.TWO.1")), (QStringList { "QHV.TWO.0" }));
        QCOMPARE(m.adjacentLevelIds(QStringLiteral("nope")), QStringList {});
        region(env, kNowhere, 17.5);
        // The key joins the building, the level and the two flags of the look. A change in one of
        // these parts makes faded floors loaded for the old key out of date.
        QCOMPARE(m.fadedFloorKey(), QStringLiteral("TWO#QHV.TWO.0#false#false"));
        // Faded rooms of the floors below and above first, then the shown floor's rooms.
        QTRY_COMPARE(unitIds(env.scene()),
            (QStringList { "faded-tb-hall", "faded-t1-hall", "t0-hall", "t0-store", "t0-corr" }));
        const auto corridor = env.scene().units().last();
        QVERIFY(!corridor.label);
    }

    // Two loads of the faded floors overlap, one for the light look and one for the dark. The
    // result of the first must be dropped whenever it arrives, or light rooms would appear on the
    // dark map.
    void staleFadedFloorsDropped()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        bool wroteLightAfterSwitch = false;
        bool switched = false;
        QObject::connect(&env.scene(), &MapScene::unitsChanged, env.model.get(), [&] {
            for (const NavUnitShape &s : env.scene().units()) {
                // The fill colour tells which load a faded shape came from, since the shape itself
                // carries no key.
                if (switched && s.ghost
                    && s.fill.rgba() == MapPalette::buildingBlend(false, 0.1, false).rgba())
                    wroteLightAfterSwitch = true;
            }
        });
        region(env, kNowhere, 17.5); // starts the faded floors for the light look
        // Set before applyTheme(), because that call can change the units itself; a light shape
        // written during the call must count as well.
        switched = true;
        m.applyTheme(true, false); // a new key before the first load came back
        QTRY_VERIFY(!m.fadedFloorShapes().isEmpty());
        // The dark shapes may arrive before the light load is finished. Waiting for the workers
        // and then pumping events gives a late light result time to be written before the flag is
        // checked.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!wroteLightAfterSwitch);
        QCOMPARE(
            m.fadedFloorShapes().first().fill.rgba(), MapPalette::buildingBlend(true, 0.1, false).rgba());
    }

    // One row for each way an outline is found: the hull of a floor's rooms, the bounding box when
    // the floor has none, nothing when the floor cannot be read and there is no box, and the
    // footprint shipped with the venue.
    void buildingOutlines_data()
    {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("building");
        QTest::addColumn<int>("minPoints");
        QTest::addColumn<bool>("stored");
        QTest::newRow("hull of a floor") << "fixture"
                                         << "ONE" << 3 << true;
        QTest::newRow("bounding box of an empty floor") << "fixture"
                                                        << "BOX" << 4 << true;
        QTest::newRow("corrupt floor, no box") << "fixture"
                                               << "DUP" << 0 << false;
        QTest::newRow("shipped footprint") << "campus"
                                           << "HG" << 3 << true;
    }
    void buildingOutlines()
    {
        QFETCH(QString, venue);
        QFETCH(QString, building);
        QFETCH(int, minPoints);
        QFETCH(bool, stored);
        NavEnv env(venue == QLatin1String("campus") ? NavEnv::Venue::campus : NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        const auto b = m.venue().building(building);
        QVERIFY(b);
        NavRing ring;
        auto task = m.buildingFootprint(*b);
        bool done = false;
        task.then([&](NavRing r) {
            ring = std::move(r);
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(ring.size() >= minPoints);
        // Fewer than three points enclose no area. Such a ring is not kept in footprints(), so an
        // unusable outline is not mistaken for a known one.
        if (!stored)
            QVERIFY(ring.size() < 3);
        QCOMPARE(m.footprints().contains(building), stored);
        if (venue == QLatin1String("campus")) {
            QCOMPARE(ring, m.venue().footprints().value(building).first().first()); // outer ring as shipped
        } else if (building == QLatin1String("BOX")) {
            QCOMPARE(ring, MapGeometry::bboxRing(b->bbox));
        } else if (stored) {
            // The expected hull is computed from the same floor's features, so the test follows
            // the fixture's rooms and needs no fixed list of points.
            QList<NavFeature> floor;
            bool loaded = false;
            m.venue().features(QStringLiteral("QHV.ONE.0")).then([&](QList<NavFeature> f) {
                floor = std::move(f);
                loaded = true;
            });
            QTRY_VERIFY(loaded);
            QVERIFY(!floor.isEmpty());
            QCOMPARE(ring, MapGeometry::floorFootprint(floor));
        }
    }

    // Covers venue data that is valid in form but awkward. A floor whose plan cannot be read is
    // still selected, only without rooms.
    void duplicateLevelIds()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        QVERIFY(finish(m.switchBuilding(QStringLiteral("DUP"), std::nullopt)));
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.DUP.0"));
        QVERIFY(m.levelFeatures().isEmpty()); // the floor plan does not read
        // Two levels share this id, so the neighbour of one is the other and the id is returned as
        // its own neighbour. Code walking through neighbours must not assume that they differ from
        // the level it started from.
        QCOMPARE(m.adjacentLevelIds(QStringLiteral("QHV.DUP.0")), QStringList { "QHV.DUP.0" });
        // A building without levels is focused, but no floor can be chosen.
        QVERIFY(finish(m.switchBuilding(QStringLiteral("nolv"), std::nullopt)));
        QCOMPARE(m.focusedBuilding(), QStringLiteral("NOLV"));
        // The level of DUP stays selected although NOLV is focused, so the level id need not
        // belong to the focused building. Neighbours are looked up in the focused building, which
        // is why the same id now gives an empty list.
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.DUP.0"));
        QVERIFY(!m.canShowFloorStack());
        QCOMPARE(m.adjacentLevelIds(QStringLiteral("QHV.DUP.0")), QStringList {});
        // An unknown code changes nothing.
        QVERIFY(finish(m.switchBuilding(QStringLiteral("nothing"), std::nullopt)));
        QCOMPARE(m.focusedBuilding(), QStringLiteral("NOLV"));
    }

    void buildingShapes()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        QStringList codes;
        // A missing name is written as "-", so that it cannot be confused with an empty one.
        for (const NavBuildingShape &s : env.scene().buildingShapes())
            codes << s.code + u'=' + s.name.value_or(QStringLiteral("-"));
        // A building named by its code has no name; one without levels has no shape.
        QCOMPARE(codes, (QStringList { "ONE=-", "TWO=Two Hall", "DUP=Dup House", "BOX=Box" }));
        QCOMPARE(env.scene().buildingShapes().first().labelAt, (NavLonLat { 8.5005, 47.3005 }));
    }

    void themeAndPhrase()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        region(env, kNowhere, 17.5);
        QTRY_VERIFY(!m.fadedFloorShapes().isEmpty());
        // Attached only after the faded floors have arrived, so that their loading does not add to
        // the count.
        QSignalSpy units(&env.scene(), &MapScene::unitsChanged);
        m.applyTheme(false, false); // unchanged: nothing
        QCOMPARE(units.count(), 0);
        m.applyTheme(true, false);
        // At least one, not exactly one: the rooms are redrawn in the new colours, and the faded
        // floors for the new key may add further changes.
        QVERIFY(units.count() >= 1);
        QVERIFY(env.scene().dark());
        QCOMPARE(m.fadedFloorKey(), QStringLiteral("TWO#QHV.TWO.0#true#false"));

        ThemeStore theme(nullptr);
        // Starting from off makes the later check of marauder() show that the phrase switched it
        // on.
        theme.setMarauder(false);
        // Text that is not a phrase returns false and goes on as a normal search, becoming the
        // query. A recognised phrase returns true and leaves the query alone, which is why "the
        // library" is still there after both phrases.
        QVERIFY(!m.checkThemePhrase(QStringLiteral("the library"), theme));
        QCOMPARE(m.query(), QStringLiteral("the library"));
        QVERIFY(m.searchActive());
        QVERIFY(m.checkThemePhrase(QStringLiteral("A brittle kettle hums by my old rug!"), theme));
        QVERIFY(theme.marauder());
        QCOMPARE(m.toastText(), NavFloors::kThemeOnToast);
        QCOMPARE(m.query(), QStringLiteral("the library"));
        QVERIFY(m.checkThemePhrase(QStringLiteral("copper windmills"), theme));
        QCOMPARE(m.toastText(), NavFloors::kThemeOffToast);
        theme.setMarauder(false);
    }

    // Like destroyedMidLoad, but the model goes away while a worker computes the outline for the
    // floor stack. The reset has to come before waitForDone(), so that the worker's result finds
    // the model already gone.
    void destroyedMidHull()
    {
        NavEnv env(NavEnv::Venue::fixture);
        QVERIFY(env.start());
        region(env, kNowhere, 17.5);
        env.model->setFloorStack(true, false); // the hull starts on a worker
        env.model.reset();
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
};

// Supplies main() with an application object and runs the slots. As the class with Q_OBJECT is
// declared in a .cpp file, the .moc include has to follow it here.
QTEST_MAIN(TestNavigateModel)
#include "tst_navigatemodel.moc"
