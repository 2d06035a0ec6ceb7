// SPDX-License-Identifier: MIT
// The navigate model's own position, follow and locate, live tracking floor by floor, the
// selection and destinations, and friends on the map, on the fixture venue over loopback with
// a real location service on scripted layers and a manual clock.
#include "navigate/navfollowing.h"
#include "navigate/navlivetracking.h"
#include "navigate/tests/withserver/navtestenv.h"
#include "venue/search/navsearchdb.h"
#include "venue/search/tests/searchdbfixture.h"

#include <QThreadPool>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Two points about 750 m apart, 0.01° of longitude on the same latitude. The tests report kTwo as
// inside building TWO and kOne as inside ONE, so moving between them is a change of building.
const NavLonLat kTwo { 8.5105, 47.3005 };
const NavLonLat kOne { 8.5005, 47.3005 };

/// A started model on the fixture venue with the own position in TWO's ground floor.
struct Located : NavEnv
{
    Located()
        : NavEnv(NavEnv::Venue::fixture)
    {
        // The position is in place before start(), so the model has one from the beginning. Tests
        // that need a model without a position use NavEnv directly.
        position(kTwo.lon, kTwo.lat, QStringLiteral("QHV.TWO.0"), QStringLiteral("TWO"));
        QVERIFY(start());
        model->handleLocationUpdate();
        // Drops what starting up logged. Some tests compare the complete feedback log, so it has
        // to begin with their own first action.
        feedback.clear();
    }
    /// A new position at the same place, stamped now.
    void fix(const QString &level = QStringLiteral("QHV.TWO.0"), NavLonLat at = kTwo,
        const QString &building = QStringLiteral("TWO"))
    {
        // Setting the scripted position and telling the model are two steps. Time does not move
        // here: a test that needs an older or newer stamp advances the manual clock before calling
        // this.
        position(at.lon, at.lat, level, building);
        model->handleLocationUpdate();
    }
};

FriendLocation friendAt(const QString &id, double lon, double lat, const QDateTime &t)
{
    FriendLocation f;
    f.userId = id;
    f.lon = lon;
    f.lat = lat;
    f.timestamp = t;
    return f;
}

// Turns clock seconds into a UTC time with millisecond resolution, so 1.5 becomes 1500 ms after
// the epoch. Fractions of a millisecond are cut off by the cast.
QDateTime at(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the _data suffix supplies the rows for
// the slot of the same name. Each test builds its own environment, so none depends on what another
// left behind or on the order they run in.
class TestNavLocate : public QObject
{
    Q_OBJECT

private slots:
    // ---- locate --------------------------------------------------------------------------

    void locateWithoutPosition_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("requests");
        // Only the undecided permission leads to a request. With it granted or denied there is
        // nothing left to ask, yet all three rows end in the same toast and with live tracking
        // off.
        QTest::newRow("never asked") << int(AuthorizationStatus::NotDetermined) << 1;
        QTest::newRow("granted") << int(AuthorizationStatus::AuthorizedWhenInUse) << 0;
        QTest::newRow("denied") << int(AuthorizationStatus::Denied) << 0;
    }
    void locateWithoutPosition()
    {
        QFETCH(int, permission);
        QFETCH(int, requests);
        NavEnv env(NavEnv::Venue::fixture);
        env.manager.setStatus(AuthorizationStatus(permission));
        settle();
        QVERIFY(env.start());
        QCOMPARE(env.model->locateIcon(), QStringLiteral("location"));
        env.model->locateMe();
        QCOMPARE(env.model->toastText(), QString::fromLatin1(NavFollowing::kNoLocation));
        QCOMPARE(env.manager.whenInUseRequests, requests);
        QVERIFY(env.model->liveTrack() == LiveTrackState::off());
    }

    // With a route session set, locating moves the camera once instead of starting a follow.
    // Building ONE is focused first so that the return to TWO's ground floor is a visible change
    // and not the state the test began with.
    void locateDuringRoutePreview()
    {
        Located env;
        NavigateModel &m = *env.model;
        QVERIFY(finish(m.switchBuilding(QStringLiteral("ONE"), std::nullopt)));
        m.setRouteSession(NavRouteSession {});
        m.setZoom(16);
        m.locateMe();
        QVERIFY(m.liveTrack() == LiveTrackState::off()); // no live tracking
        const auto camera = env.scene().camera();
        QCOMPARE(camera->center, kTwo);
        // 18.2 acts as a minimum zoom: from 16 the camera goes in to 18.2, while further down a
        // map already at 19 stays at 19.
        QCOMPARE(camera->zoom, 18.2);
        QVERIFY(camera->animated);
        QVERIFY(!env.scene().follow());
        // The camera is set at once, but the floor arrives later, so this check retries while the
        // one on the camera does not.
        QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.0"));
        m.setZoom(19);
        m.locateMe();
        QCOMPARE(env.scene().camera()->zoom, 19.0);
    }

    void buildingFollow_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("switches");
        // The own position moves from TWO to ONE in each row, and only the first lets that change
        // the focused building. At 17.5 the map centre counts, and it has not moved. While live, a
        // single position is not enough, because the floor follower wants the same estimate for a
        // while.
        QTest::newRow("zoom 16") << 16.0 << false << true;
        QTest::newRow("zoom 17.5: the centre decides") << 17.5 << false << false;
        QTest::newRow("live: the floor follower decides") << 16.0 << true << false;
    }
    void buildingFollow()
    {
        QFETCH(double, zoom);
        QFETCH(bool, live);
        QFETCH(bool, switches);
        Located env;
        NavigateModel &m = *env.model;
        m.setZoom(zoom);
        if (live) {
            m.locateMe();
            QVERIFY(m.liveTrack().isLive());
        }
        env.fix(QStringLiteral("QHV.ONE.0"), kOne, QStringLiteral("ONE"));
        // Lets pending work run before the check. Without it the rows that expect no switch could
        // pass just because they looked too early.
        settle();
        if (switches) {
            QCOMPARE(m.focusedBuilding(), QStringLiteral("ONE"));
            QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.ONE.0"));
        } else {
            QCOMPARE(m.focusedBuilding(), QStringLiteral("TWO"));
        }
    }

    // ---- live tracking ---------------------------------------------------------------------

    void liveTrackScript()
    {
        // One continuous scenario: each step starts from the state the step before it left, so
        // moving or removing a step changes what the later checks mean.
        Located env;
        NavigateModel &m = *env.model;
        // The announcements expected in the log below are made for a screen reader, so one has to
        // be reported as running before the first locate.
        env.feedback.setScreenReaderRunning(true);
        m.setZoom(16);
        QCOMPARE(m.locateIcon(), QStringLiteral("location.fill"));

        // Locate: live, north up, following, watch running.
        m.locateMe();
        QVERIFY(m.liveTrack().isLive());
        QCOMPARE(m.followState(), 1);
        QVERIFY(!m.browseHeadingUp());
        QVERIFY(m.liveLostWatchRunning());
        // A copy of the first follow, kept to compare its recenterId after the second locate. The
        // new id is what shows that the map was asked to centre again.
        const auto follow = env.scene().follow();
        QVERIFY(follow);
        QCOMPARE(follow->zoom, 18.2);
        QCOMPARE(follow->bearing, 0.0);
        QCOMPARE(env.feedback.log(),
            (QStringList { "impact light", "announce Following you — tap to turn with you" }));

        // Locate again: heading up, recentred.
        env.feedback.clear();
        m.locateMe();
        QVERIFY(m.browseHeadingUp());
        QCOMPARE(m.followState(), 2);
        QCOMPARE(m.locateIcon(), QStringLiteral("location.north.line.fill"));
        QVERIFY(env.scene().follow()->recenterId != follow->recenterId);
        QCOMPARE(env.feedback.log(),
            (QStringList { "impact light", "announce Map turns with you — tap for north up" }));

        // The compass turns the heading-up camera once it is off by 3° or more.
        env.heading(10);
        m.headingDidChange();
        QCOMPARE(env.scene().follow()->bearing, 10.0);

        // Fresh positions keep it live; one 16 s old is noticed within 2 s.
        env.advance(2);
        env.fix();
        QVERIFY(m.liveTrack().isLive());
        env.advance(14);
        QVERIFY(m.liveTrack().isLive());
        env.advance(2); // 16 s since the last position: the next check pauses
        QVERIFY(m.liveTrack() == LiveTrackState::paused(LiveTrackPauseReason::PositionLost));
        QCOMPARE(m.toastText(), QString::fromLatin1(NavLiveTracking::kPositionLost));
        // Losing the position undoes everything that live tracking set up: the watch stops, the
        // scene's follow is removed and the map is no longer heading up. A later return to live
        // has to set these up again.
        QVERIFY(!m.liveLostWatchRunning());
        QVERIFY(!env.scene().follow());
        QVERIFY(!m.browseHeadingUp());
        QCOMPARE(m.followState(), 0);

        // Back to live with a fresh position, then a pan pauses it.
        env.fix();
        // The fresh position has to come first, since the last one before it was already 16 s old
        // and had just caused the pause.
        m.backToLive();
        QVERIFY(m.liveTrack().isLive());
        env.scene().onUserPan();
        QVERIFY(m.liveTrack() == LiveTrackState::paused(LiveTrackPauseReason::UserMoved));
        QVERIFY(!m.liveLostWatchRunning());

        // Picking the shown floor sends nothing but selects it; another floor pauses.
        m.backToLive();
        QVERIFY(m.liveTrack().isLive());
        m.pickFloor(QStringLiteral("QHV.TWO.0"));
        QVERIFY(m.liveTrack().isLive());
        env.scene().onTapFloor(QStringLiteral("QHV.TWO.1"));
        // The pause takes effect at once, before the picked floor is shown. Otherwise the floor
        // follower could still act while the new floor is loading.
        QVERIFY(m.liveTrack() == LiveTrackState::paused(LiveTrackPauseReason::FloorPicked));
        QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.1"));

        // The route-started event, sent directly, replaces the reason.
        m.sendLiveTrack(LiveTrackEvent::RouteStarted);
        // Tracking was already paused by the floor pick, so this shows that a pause can take a new
        // reason without going live in between.
        QVERIFY(m.liveTrack() == LiveTrackState::paused(LiveTrackPauseReason::RouteStarted));
    }

    void liveFollowsFloors()
    {
        Located env;
        NavigateModel &m = *env.model;
        m.locateMe();
        QVERIFY(m.liveTrack().isLive());
        // The estimate for the upper floor starts here at 0 s and is repeated at 1.5 s and 3 s.
        // 1.5 s is short of the 2.5 s needed, 3 s is past it, so only the third position changes
        // the floor.
        env.fix(QStringLiteral("QHV.TWO.1"));
        settle();
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.0")); // not yet: 2.5 s of the same estimate
        env.advance(1.5);
        env.fix(QStringLiteral("QHV.TWO.1"));
        settle();
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.0"));
        env.advance(1.5);
        env.fix(QStringLiteral("QHV.TWO.1"));
        QTRY_COMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.1"));
        QVERIFY(m.liveTrack().isLive());
        // A level the venue does not know is skipped.
        env.fix(QStringLiteral("QHV.TWO.9"));
        // 3 s is longer than the 2.5 s a known floor needs, so the floor stays because the level
        // is unknown and not because the wait was too short.
        env.advance(3);
        env.fix(QStringLiteral("QHV.TWO.9"));
        settle();
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.1"));
    }

    /// Locating indoors follows at the scale where the building fills the free area; a locate
    /// made before the building outlines were there takes them up once they come, rather than
    /// keeping the plain follow zoom (the screen would then frame the same state differently
    /// depending on what loaded first).
    void followFillsWithTheBuilding_data()
    {
        QTest::addColumn<bool>("outlinesLate");
        QTest::newRow("outlines known") << false;
        QTest::newRow("outlines after the locate") << true;
    }
    void followFillsWithTheBuilding()
    {
        QFETCH(bool, outlinesLate);
        NavEnv env(NavEnv::Venue::campus);
        QVERIFY(env.start());
        NavigateModel &m = *env.model;
        // The test holds its own list, so the iterator found below stays valid when the scene's
        // outlines are emptied later on.
        const QList<NavBuildingShape> shapes = env.scene().buildingShapes();
        const auto main = std::find_if(
            shapes.begin(), shapes.end(), [](const NavBuildingShape &b) { return b.code == u"HG"; });
        // Checked before the iterator is used: a campus without this building, or one without an
        // outline, would give the follow nothing to fill the view with.
        QVERIFY(main != shapes.end() && !main->polygons.isEmpty());
        const NavLonLat at = main->labelAt;
        env.position(at.lon, at.lat, QStringLiteral("QHV.HG.E"), QStringLiteral("HG"));
        m.handleLocationUpdate();
        if (outlinesLate)
            env.scene().setBuildingShapes({});
        m.locateMe();
        QVERIFY(m.liveTrack().isLive());
        QVERIFY(env.scene().follow());
        if (outlinesLate) {
            // With no outlines the follow starts without a box. Refreshing the shapes then has to
            // update the running follow, as there is no second locate to do it.
            QVERIFY(env.scene().follow()->keepInView.isEmpty());
            m.refreshBuildingShapes();
        }
        const NavFollow follow = *env.scene().follow();
        QVERIFY(follow.fillsFreeArea);
        QCOMPARE(follow.keepInView.size(), 4);
        // The box is the building's size, centred on the user.
        double east = -INFINITY, west = INFINITY;
        for (const NavLonLat &corner : follow.keepInView) {
            east = std::max(east, corner.lon);
            west = std::min(west, corner.lon);
        }
        // The middle of the box must be the user's longitude, with 1e-9° of room for rounding, far
        // less than a millimetre.
        QVERIFY(std::abs((east + west) / 2 - at.lon) < 1e-9);
        // Rules out a box that has shrunk to a point, which would pass the centring check. 1e-4°
        // of longitude is at most about 11 m.
        QVERIFY(east - west > 1e-4);
    }

    void livePausedByPosition_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("released");
        QTest::addColumn<bool>("picking");
        QTest::addColumn<QString>("state");
        QTest::newRow("route shown") << true << false << false << "paused";
        QTest::newRow("follow released") << false << true << false << "paused";
        // While a start is being picked, a released follow does not end live tracking, although
        // the same release pauses it in the row above.
        QTest::newRow("follow released while picking a start") << false << true << true << "live";
    }
    void livePausedByPosition()
    {
        QFETCH(bool, route);
        QFETCH(bool, released);
        QFETCH(bool, picking);
        QFETCH(QString, state);
        Located env;
        NavigateModel &m = *env.model;
        m.locateMe();
        QVERIFY(m.liveTrack().isLive());
        if (released)
            env.scene().setFollow(std::nullopt);
        if (picking)
            m.setPickingStart(true);
        if (route)
            m.setRouteSession(NavRouteSession {});
        // The conditions above are set directly on the scene and the model, without a pan or a
        // RouteStarted event. The state is checked after this position, which is where the model
        // has to have drawn its conclusion.
        env.fix();
        QCOMPARE(m.liveTrackText(), state);
        if (route)
            QVERIFY(m.liveTrack() == LiveTrackState::paused(LiveTrackPauseReason::RouteStarted));
        else if (state == QLatin1String("paused"))
            QVERIFY(m.liveTrack() == LiveTrackState::paused(LiveTrackPauseReason::UserMoved));
    }

    void mapMeFromService()
    {
        Located env;
        NavigateModel &m = *env.model;
        // An odd, negative heading, so that the check for a multiple of 2° means something: -3
        // passed on unchanged would leave a remainder of -1.
        env.heading(-3);
        m.headingDidChange();
        auto me = env.scene().me();
        QVERIFY(me);
        QCOMPARE(me->coordinate, kTwo);
        QVERIFY(me->heading);
        QCOMPARE(std::fmod(*me->heading, 2.0), 0.0);
        QVERIFY(!me->stale);
        // No new position is sent, only the time moves. Staleness is worked out when the map's own
        // position is updated, hence the explicit updateMapMe().
        env.advance(31);
        m.updateMapMe();
        QVERIFY(env.scene().me()->stale); // a beacon position 31 s old
        m.setApp(nullptr); // no app model: no position
        m.updateMapMe();
        QVERIFY(!env.scene().me());
        // Without an own position the reference point falls back to the centre of the visible map.
        QCOMPARE(m.referencePoint(), env.scene().visibleCenter());
    }

    void destroyedMidWatch()
    {
        Located env;
        env.model->locateMe();
        QVERIFY(env.model->liveLostWatchRunning());
        // The model goes while its watch is waiting, but the clock lives on in the environment. 20
        // s is past the 16 s at which the watch would have paused, so a wake-up left behind would
        // reach a destroyed model. There is nothing to compare: the test passes by getting
        // through.
        env.model.reset();
        env.advance(20); // the watch's sleep was cancelled with the model
    }

    // ---- selection -------------------------------------------------------------------------

    void focusRoomWithStack()
    {
        Located env;
        NavigateModel &m = *env.model;
        env.scene().onRegionChange(NavLonLat { 8.0, 47.0 }, 17.5, 0);
        QVERIFY(m.canShowFloorStack());
        // Taken after the region change, so it is the camera just before the focus. The hit has
        // coordinates, and still they must not move it.
        const auto before = env.scene().camera();
        SearchHitDTO hit;
        hit.type = QStringLiteral("room");
        hit.id = QStringLiteral("t1-hall");
        hit.title = QStringLiteral("T1 01");
        hit.levelId = QStringLiteral("QHV.TWO.1");
        hit.lon = kTwo.lon;
        hit.lat = kTwo.lat;
        QVERIFY(finish(m.focusDestination(hit)));
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.TWO.1"));
        QCOMPARE(env.scene().camera(), before); // the floor stack moves the camera itself
        QVERIFY(m.floorStackOn());
        // The selection's id carries a prefix for its kind, here unit-, while selectedUnitId()
        // holds the bare id of the room.
        QCOMPARE(m.selectionId(), QStringLiteral("unit-t1-hall"));
        QCOMPARE(m.selectedUnitId(), std::optional<QString>(QStringLiteral("t1-hall")));
    }

    void focusPlaces_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("level");
        QTest::addColumn<NavLonLat>("point");
        QTest::addColumn<QString>("building");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("selection");
        QTest::newRow("room not on the floor") << "room"
                                               << "zz"
                                               << "QHV.TWO.1" << kTwo << "TWO" << 19.2 << "place-zz";
        // The id r-x is not on the floor, but the hit's title, TB 02, is the code of a room there,
        // so that unit is selected. In the row above neither matches, and the hit becomes a plain
        // place.
        QTest::newRow("room found by code") << "room"
                                            << "r-x"
                                            << "QHV.TWO.-1" << kTwo << "TWO" << 19.2 << "unit-tb-store";
        QTest::newRow("building found at its point") << "building"
                                                     << "b"
                                                     << "" << kOne << "ONE" << 17.6 << "place-b";
        // The point lies in ONE, but the unknown level leads to no building, so the focus stays on
        // TWO. The camera still goes to the point.
        QTest::newRow("level not in the index") << "poi"
                                                << "p"
                                                << "QHV.X.1" << kOne << "TWO" << 19.2 << "place-p";
    }
    void focusPlaces()
    {
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(QString, level);
        QFETCH(NavLonLat, point);
        QFETCH(QString, building);
        QFETCH(double, zoom);
        QFETCH(QString, selection);
        Located env;
        NavigateModel &m = *env.model;
        SearchHitDTO hit;
        hit.type = type;
        hit.id = id;
        hit.title = QStringLiteral("TB 02"); // the storeroom's code in the basement
        // A row without a level leaves levelId unset instead of giving it an empty string, so the
        // building has to be found from the point.
        if (!level.isEmpty())
            hit.levelId = level;
        hit.lon = point.lon;
        hit.lat = point.lat;
        QVERIFY(finish(m.focusDestination(hit)));
        QCOMPARE(m.focusedBuilding(), building);
        QCOMPARE(env.scene().camera()->zoom, zoom);
        QCOMPARE(env.scene().camera()->center, point);
        QCOMPARE(m.selectionId(), selection);
    }

    void focusWithoutCoordinates()
    {
        Located env;
        const auto camera = env.scene().camera();
        SearchHitDTO hit;
        hit.type = QStringLiteral("room");
        hit.id = QStringLiteral("nowhere");
        hit.levelId = QStringLiteral("QHV.TWO.1");
        QVERIFY(finish(env.model->focusDestination(hit)));
        QCOMPARE(env.model->selectionId(), QStringLiteral("place-nowhere"));
        QCOMPARE(env.scene().camera(), camera);
        // The hit names another floor, but without coordinates neither the floor nor the camera
        // follows. Only the selection changes.
        QCOMPARE(env.model->levelIdText(), QStringLiteral("QHV.TWO.0"));
    }

    void lateFocusDropped()
    {
        Located env;
        NavigateModel &m = *env.model;
        const auto camera = env.scene().camera();
        SearchHitDTO hit;
        hit.type = QStringLiteral("room");
        hit.id = QStringLiteral("t1-hall");
        hit.levelId = QStringLiteral("QHV.TWO.-1");
        hit.lon = kTwo.lon;
        hit.lat = kTwo.lat;
        bool done = false;
        m.focusDestination(hit).then([&] { done = true; });
        QVERIFY(!done); // waiting for the floor plan
        env.scene().onTapMarker(QStringLiteral("friend-42")); // newer: it wins
        // The overtaken focus still finishes its future, so a caller waiting on it is not left
        // hanging. It just must not touch the selection or the camera any more.
        QTRY_VERIFY(done);
        QCOMPARE(m.selectionId(), QStringLiteral("friend-42"));
        QCOMPARE(env.scene().camera(), camera);
    }

    void markerTaps()
    {
        Located env;
        NavigateModel &m = *env.model;
        m.handleMarkerTap(QStringLiteral("canteen-7"));
        QVERIFY(!m.selection());
        m.handleMarkerTap(QStringLiteral("friend-42"));
        QCOMPARE(m.selectionId(), QStringLiteral("friend-42"));
        // Both taps gave an impact, also the one on the unknown canteen that selected nothing. A
        // friend marker is selected without being looked up first, whereas a canteen has to be in
        // the model's list.
        QCOMPARE(env.feedback.log(), (QStringList { "impact light", "impact light" }));
        CanteenDTO canteen;
        canteen.id = QStringLiteral("7");
        m.setCanteens({ canteen });
        m.handleMarkerTap(QStringLiteral("canteen-7"));
        QCOMPARE(m.selectionId(), QStringLiteral("canteen-7"));
    }

    void unitAndMapTaps()
    {
        Located env;
        NavigateModel &m = *env.model;
        // Outdoor zoom: a tap on a building selects it.
        QVERIFY(env.scene().onTapPoint(kOne));
        QCOMPARE(m.selectionId(), QStringLiteral("place-building:ONE"));
        QVERIFY(!env.scene().onTapPoint(kTwo)); // something is selected already
        // Cleared so that the next tap is refused for want of a building at that point and not
        // because of an existing selection.
        m.setSelection(std::nullopt);
        QVERIFY(!env.scene().onTapPoint(NavLonLat { 8.0, 47.0 }));
        // A room tap while a route is shown is ignored.
        m.setRouteSession(NavRouteSession {});
        m.handleUnitTap(QStringLiteral("t0-hall"));
        QVERIFY(!m.selection());
        m.setRouteSession(std::nullopt);
        m.handleUnitTap(QStringLiteral("unknown"));
        QVERIFY(!m.selection());
        m.handleUnitTap(QStringLiteral("t0-hall"));
        QCOMPARE(m.selectionId(), QStringLiteral("unit-t0-hall"));
        env.scene().onTapEmpty();
        // A tap on empty map removes only the highlighted unit, so selectedUnitId() and
        // selection() can differ from here on.
        QVERIFY(!m.selectedUnitId());
        QCOMPARE(m.selectionId(), QStringLiteral("unit-t0-hall")); // the selection stays
    }

    void resolveDestination_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        Destination withPoint;
        withPoint.title = QStringLiteral("Desk");
        withPoint.poiId = QStringLiteral("p-9");
        withPoint.lon = 8.1;
        withPoint.lat = 47.1;
        QTest::newRow("coordinates, no query") << withPoint << "p-9"
                                               << "poi";
        // The title matches nothing, so a hit can only come from the room code. The next row turns
        // this round: its code finds nothing and the title has to.
        Destination byCode;
        byCode.title = QStringLiteral("nothing like it");
        byCode.roomCode = QStringLiteral("XY 13");
        QTest::newRow("room code") << byCode << "r-xy13"
                                   << "room";
        Destination byTitle;
        byTitle.title = QStringLiteral("AB 12");
        byTitle.roomCode = QStringLiteral("QQ 99");
        QTest::newRow("falls back to the title") << byTitle << "r-ab12"
                                                 << "room";
        Destination none;
        none.title = QStringLiteral("zzzzqqq");
        QTest::newRow("nothing") << none << ""
                                 << "";
    }
    void resolveDestination()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, id);
        QFETCH(QString, type);
        NavEnv env(NavEnv::Venue::fixture);
        // The model is not started here: resolving needs only the search database, which is
        // written to the environment's own directory and opened by hand.
        const QString db = env.dir.filePath(QStringLiteral("search.sqlite"));
        writeFixture(db, Schema {});
        QVERIFY(env.venue().search().open(QUrl::fromLocalFile(db)));
        std::optional<SearchHitDTO> hit;
        bool done = false;
        env.model->resolveDestination(destination).then([&](std::optional<SearchHitDTO> h) {
            hit = std::move(h);
            done = true;
        });
        QTRY_VERIFY(done);
        // An empty id in the row means that no hit is expected.
        QCOMPARE(hit.has_value(), !id.isEmpty());
        if (hit) {
            QCOMPARE(hit->id, id);
            QCOMPARE(hit->type, type);
            // Both coordinates are needed, because focusing a hit without them only selects it and
            // leaves the map where it was.
            QVERIFY(hit->lon && hit->lat);
        }
    }

    // ---- friends ---------------------------------------------------------------------------

    void friendsVisible()
    {
        Located env;
        // The fixes are stamped against the manual clock, so the ages are exact. 899 s old is
        // shown and 901 s is not; 60 s ahead of the clock is tolerated and 121 s is not.
        const double now = env.clock.now();
        env.friends.fixes = {
            { "a", friendAt(QStringLiteral("a"), 8.51, 47.30, at(now - 899)) },
            { "b", friendAt(QStringLiteral("b"), 8.51, 47.30, at(now - 901)) },
            { "c", friendAt(QStringLiteral("c"), 8.51, 47.30, at(now + 60)) },
            { "d", friendAt(QStringLiteral("d"), 8.51, 47.30, at(now + 121)) },
        };
        QStringList ids;
        for (const FriendLocation &f : env.model->visibleFriends())
            ids << f.userId;
        QCOMPARE(ids, (QStringList { "a", "c" }));
        env.model->setApp(nullptr);
        QVERIFY(env.model->visibleFriends().isEmpty());
    }

    void friendsFraming_data()
    {
        QTest::addColumn<bool>("friendVisible");
        QTest::addColumn<bool>("moves");
        QTest::newRow("one friend and the own position") << true << true;
        QTest::newRow("no friend visible") << false << false;
    }
    void friendsFraming()
    {
        QFETCH(bool, friendVisible);
        QFETCH(bool, moves);
        Located env;
        // 10 s is well within the age at which friends are shown, and 1000 s is past it. The
        // hidden friend still has a fix, so it is its age that keeps the camera still.
        const double age = friendVisible ? 10 : 1000;
        env.friends.fixes
            = { { "f", friendAt(QStringLiteral("f"), 8.52, 47.31, at(env.clock.now() - age)) } };
        const auto before = env.scene().camera();
        env.model->setMode(NavMode::friends);
        if (!moves) {
            QCOMPARE(env.scene().camera(), before);
            return;
        }
        const auto camera = env.scene().camera();
        QVERIFY(camera != before);
        QVERIFY(camera->fit);
        QCOMPARE(camera->fit->size(), 2);
        // The box runs from the smallest to the largest longitude and latitude, so the order of
        // the two corners is fixed whichever person they come from.
        QCOMPARE(camera->fit->at(0), (NavLonLat { kTwo.lon, kTwo.lat })); // south-west: the own position
        QCOMPARE(camera->fit->at(1), (NavLonLat { 8.52, 47.31 }));
        // The same mode again frames nothing.
        env.scene().setCamera(std::nullopt);
        // The camera was emptied just before, so if this call framed anything it would show, even
        // a frame equal to the first.
        env.model->setMode(NavMode::friends);
        QVERIFY(!env.scene().camera());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
QTEST_MAIN(TestNavLocate)
#include "tst_navlocate.moc"
