// SPDX-License-Identifier: MIT
// Navigation model benchmarks (targets from the model's performance budget):
//  - BM_LocationUpdateWhileFollowing: one `handleLocationUpdate` while live tracking follows
//    the own position (dot, browse camera, building focus, floor follower). Target: at most
//    0.2 ms.
//  - BM_RefreshUnitShapes: the room shapes of a synthetic floor of 1,000 rooms. Target: at
//    most 10 ms.
//  - BM_BuildingShapes: the building shapes of the large campus (150 buildings,
//    build/release/campus-large, served by an in-process dev server). Target: at most 50 ms.
//  - BM_KeystrokeSearch against BM_SearchDatabaseQuery: a keystroke's search through the model
//    costs at most 1 ms more than its database query (sample campus).
//  - BM_RequestRouteOnDevice against BM_RoutePlannerPlan: a route request on the phone costs at
//    most 1.5 × the bare planner (large campus).
//  - BM_RedrawRoute: the route drawing alone (lines, rooms on the route, markers) for that
//    route, in the usual look and in the parchment theme. A figure, no target of its own.
//  - BM_StudyRebuild: filtering (free for two hours) and sorting ("best") 300 study rooms.
//    Target: at most 1 ms.
//  - BM_ReportSegmentNear: the route piece nearest to a tap on a 2,000-point route. Target: at
//    most 0.2 ms.
//  - BM_GuidedFix: one position for a running guidance in the parchment (hidden) theme on a
//    2,400 m route with a step every 100 m, so every redraw places the full 451 footprints:
//    tracker, state machine, banner reactions, the route drawing written into the scene (lines
//    and rooms on the route, the markers with the footprints), follow camera. Walking 1.4 m
//    per fix redraws the lines on every fix and the footprints on every other one; 3 m per
//    fix redraws both every time (the worst case). Target: at most 2 ms.
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "guidance/routing/routeplanner.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "navigate/routereportrules.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "venue/location/locationservice.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"
#include "venue/search/navsearchdb.h"
#include "venue/store/venuestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <memory>

using namespace qvn;

namespace {

QCoro::Task<std::optional<QString>> noRelayToken()
{
    co_return std::nullopt;
}

/// A navigate model with an app model, a location service on scripted layers and a manual
/// clock; with `campus` its venue comes from an in-process dev server on that folder.
struct Bench
{
    std::unique_ptr<dev::DevServerThread> server;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    RecordingFeedback feedback;
    ManualClock clock { 1.8e9 };
    testing::FakeLocationManager manager;
    testing::FakePositionSource provider;
    std::unique_ptr<LocationService> location;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<NavigateModel> model;

    explicit Bench(const QString &campus = {})
    {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        AppConfig config;
        if (!campus.isEmpty()) {
            server = std::make_unique<dev::DevServerThread>();
            dev::DevVenueFiles::of(server->server())->setRoot(campus);
            config.baseURL = server->baseURL();
        }
        api = std::make_unique<APIClient>(config);
        if (server)
            api->setToken(server->server().state().issueToken(QStringLiteral("u-ada")));
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; };
        hooks.fetchConnectionToken = [] { return noRelayToken(); };
        hooks.webSocketUrl = [] { return QUrl(); };
        realtime = std::make_unique<RealtimeClient>(hooks);
        LocationService::Services ls;
        ls.provider = &provider;
        ls.manager = &manager;
        ls.clock = &clock;
        location = std::make_unique<LocationService>(ls, LocationService::Config {});
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, AppServices {});
        NavigateModel::Services s;
        s.app = app.get();
        s.location = location.get();
        s.feedback = &feedback;
        s.clock = &clock;
        s.defaultBuildingCode = QStringLiteral("HG");
        s.campusCentre = NavLonLat { 8.5, 47.3 };
        const QString footprints = campus + QStringLiteral("/venue/qhv-footprints.json");
        const QString cache = dir.filePath(QStringLiteral("cache"));
        s.venue = [this, footprints, cache] {
            auto store = std::make_unique<VenueStore>(*api, *settings);
            store->setCacheDirectory(cache);
            store->setFootprintsFile(footprints);
            return store;
        };
        model = std::make_unique<NavigateModel>(s);
    }

    bool start()
    {
        bool done = false;
        model->start().then([&done] { done = true; });
        QDeadlineTimer deadline(120000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done;
    }

    void position(double lon, double lat)
    {
        PositionEstimate e;
        e.lon = lon;
        e.lat = lat;
        e.levelId = QStringLiteral("QHV.BM.1");
        e.building = QStringLiteral("HG");
        e.spreadM = 3;
        provider.est = e;
        emit provider.estimateChanged();
        QCoreApplication::processEvents();
    }
};

void BM_LocationUpdateWhileFollowing(benchmark::State &state)
{
    Bench b;
    b.position(8.5, 47.3);
    b.model->locateMe();
    if (!b.model->liveTrack().isLive() || !b.model->scene().follow()) {
        state.SkipWithError("live tracking did not start");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.clock.advance(0.5);
        b.position(8.5 + 1e-6 * (++i % 100), 47.3);
        state.ResumeTiming();
        b.model->handleLocationUpdate();
    }
    if (!b.model->liveTrack().isLive())
        state.SkipWithError("live tracking stopped while following");
}
BENCHMARK(BM_LocationUpdateWhileFollowing)->Unit(benchmark::kMicrosecond);

QList<NavFeature> syntheticFloor(int rooms)
{
    static const char *kinds[]
        = { "lecture", "seminar", "office", "lab", "wc", "corridor", "storage", "food" };
    QList<NavFeature> features;
    features.reserve(rooms);
    for (int i = 0; i < rooms; ++i) {
        const double x = 8.5 + (i % 40) * 1e-4, y = 47.3 + (i / 40) * 1e-4;
        NavFeature f;
        f.id = QStringLiteral("QHV.BM.1.%1").arg(i);
        f.typeKey = QLatin1String(kinds[i % 8]);
        f.code = QStringLiteral("BM 1.%1").arg(i);
        f.areaM2 = 20 + i % 60;
        f.polygons = { { { { x, y }, { x + 9e-5, y }, { x + 9e-5, y + 9e-5 }, { x, y + 9e-5 }, { x, y } } } };
        features.append(std::move(f));
    }
    return features;
}

void BM_RefreshUnitShapes(benchmark::State &state)
{
    Bench b;
    const QList<NavFeature> floor = syntheticFloor(1000);
    b.model->setLevelFeatures(floor);
    b.model->setIndoorZoom(true);
    b.model->setSelectedUnitId(floor[10].id);
    b.model->setRouteUnitIds({ floor[20].id, floor[21].id });
    for (auto _ : state)
        b.model->refreshUnitShapes();
    if (b.model->scene().units().size() != 1000)
        state.SkipWithError("not every room got a shape");
}
BENCHMARK(BM_RefreshUnitShapes)->Unit(benchmark::kMillisecond);

void BM_BuildingShapes(benchmark::State &state)
{
    const QString campus = QCoreApplication::applicationDirPath() + QStringLiteral("/../../campus-large");
    if (!QDir(campus).exists(QStringLiteral("venue/index.json"))) {
        state.SkipWithError("build/release/campus-large is missing (make bench writes it)");
        return;
    }
    Bench b(QDir::cleanPath(campus));
    const bool started = b.start();
    if (!started || b.model->scene().buildingShapes().size() < 150) {
        const std::string why = "the large campus did not load (start ended: " + std::to_string(started)
            + ", index: " + std::to_string(b.model->venue().hasIndex())
            + ", shapes: " + std::to_string(b.model->scene().buildingShapes().size()) + ")";
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state)
        b.model->refreshBuildingShapes();
    state.counters["buildings"] = double(b.model->scene().buildingShapes().size());
}
BENCHMARK(BM_BuildingShapes)->Unit(benchmark::kMillisecond);

/// The sample campus (build/<preset>/campus) or the large one, when written.
QString campusFolder(const char *name)
{
    const QString campus
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../../") + QLatin1String(name);
    return QDir(campus).exists(QStringLiteral("venue/index.json")) ? QDir::cleanPath(campus) : QString();
}

/// Runs the event loop until `done` (loads go over loopback); false after 120 s.
bool until(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

/// The texts both search benchmarks cycle through.
QString keystroke(int i)
{
    return QStringLiteral("HG %1.0%2").arg(i % 3 + 1).arg(i % 9 + 1);
}

// The bare database query a keystroke ends in: the baseline of BM_KeystrokeSearch.
void BM_SearchDatabaseQuery(benchmark::State &state)
{
    const QString campus = campusFolder("campus");
    if (campus.isEmpty()) {
        state.SkipWithError("the sample campus is missing");
        return;
    }
    NavSearchDB db;
    if (!db.open(QUrl::fromLocalFile(campus + QStringLiteral("/venue/search.sqlite")))) {
        state.SkipWithError("the search database did not open");
        return;
    }
    const NavLonLat reference { 7.438, 46.951 };
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.search(keystroke(++i), reference, 40));
}
BENCHMARK(BM_SearchDatabaseQuery)->Unit(benchmark::kMicrosecond);

// One keystroke through the model: the text change, the debounce on the clock, the query on a
// worker and the results stored (device only: no app model, so no server). Target: at most
// 1 ms beyond BM_SearchDatabaseQuery.
void BM_KeystrokeSearch(benchmark::State &state)
{
    const QString campus = campusFolder("campus");
    if (campus.isEmpty()) {
        state.SkipWithError("the sample campus is missing");
        return;
    }
    Bench b(campus);
    if (!b.start() || !until([&b] { return b.model->venue().searchReady(); })) {
        state.SkipWithError("the campus did not load");
        return;
    }
    b.model->setApp(nullptr);
    int i = 0;
    for (auto _ : state) {
        b.model->setQuery(keystroke(++i));
        b.clock.advance(0.2);
        if (!until([&b] { return !b.model->searching(); })) {
            state.SkipWithError("the search did not end");
            return;
        }
    }
    if (b.model->results().isEmpty())
        state.SkipWithError("no hits");
}
BENCHMARK(BM_KeystrokeSearch)->Unit(benchmark::kMicrosecond);

Destination farDestination(const VenueIndex &index)
{
    // The last building's top floor, from the first building's ground floor (set by the caller).
    const VenueIndex::Building &building = index.buildings.last();
    Destination d;
    d.title = building.name;
    d.levelId = building.levels.last().id;
    d.lon = building.lon;
    d.lat = building.lat;
    return d;
}

// The bare planner on the large campus: the baseline of BM_RequestRouteOnDevice.
void BM_RoutePlannerPlan(benchmark::State &state)
{
    const QString campus = campusFolder("campus-large");
    if (campus.isEmpty()) {
        state.SkipWithError("build/release/campus-large is missing (make bench writes it)");
        return;
    }
    Bench b(campus);
    if (!b.start()) {
        state.SkipWithError("the large campus did not load");
        return;
    }
    std::shared_ptr<const NavGraph> graph;
    b.model->venue().loadGraph().then([&graph](std::shared_ptr<const NavGraph> g) { graph = std::move(g); });
    if (!until([&graph] { return graph != nullptr; })) {
        state.SkipWithError("no walk graph");
        return;
    }
    const VenueIndex &index = *b.model->venue().index();
    const Destination to = farDestination(index);
    const VenueIndex::Building &from = index.buildings.first();
    RouteQuery query;
    query.startLon = from.lon;
    query.startLat = from.lat;
    query.startLevel = from.levels.first().id.toStdString();
    query.destinationLon = *to.lon;
    query.destinationLat = *to.lat;
    query.destinationLevel = to.levelId->toStdString();
    query.destinationName = to.title.toStdString();
    query.levelName = [](const std::string &id) { return id; };
    query.verticalOrder = [](const std::string &) { return std::optional<int>(0); };
    for (auto _ : state) {
        auto plan = RoutePlanner::plan(*graph, query);
        if (!plan) {
            state.SkipWithError("no route");
            return;
        }
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_RoutePlannerPlan)->Unit(benchmark::kMillisecond);

// The large campus's model with its walk graph loaded; null when the campus or the graph is
// missing (the state says which).
std::unique_ptr<Bench> largeCampusWithGraph(benchmark::State &state)
{
    const QString campus = campusFolder("campus-large");
    if (campus.isEmpty()) {
        state.SkipWithError("build/release/campus-large is missing (make bench writes it)");
        return nullptr;
    }
    auto b = std::make_unique<Bench>(campus);
    bool graphLoaded = false;
    if (b->start())
        b->model->venue().loadGraph().then([&graphLoaded](auto graph) { graphLoaded = graph != nullptr; });
    if (!until([&graphLoaded] { return graphLoaded; })) {
        state.SkipWithError("no walk graph");
        return nullptr;
    }
    return b;
}

// A whole route request on the phone, graph loaded: completing the destination, the level
// tables, planning, the shown route, the level switch and the camera. Target: at most 1.5 ×
// BM_RoutePlannerPlan.
void BM_RequestRouteOnDevice(benchmark::State &state)
{
    const std::unique_ptr<Bench> large = largeCampusWithGraph(state);
    if (!large)
        return;
    Bench &b = *large;
    const VenueIndex &index = *b.model->venue().index();
    const Destination to = farDestination(index);
    const VenueIndex::Building &from = index.buildings.first();
    const NavLonLat start { from.lon, from.lat };
    const std::optional<QString> level = from.levels.first().id;
    // Timed from the call until loading ends (the request's last step): the floor plans and
    // faded floors the shown route asks for load in the background and are not part of it.
    qint64 tookNs = 0;
    QElapsedTimer timer;
    NavigateModel &model = *b.model;
    QObject::connect(&model, &NavigateModel::routeLoadingChanged, &model, [&] {
        if (!model.routeLoading())
            tookNs = timer.nsecsElapsed();
    });
    for (auto _ : state) {
        std::optional<RouteOutcome> outcome;
        timer.start();
        b.model->requestRoute(to, start, level, QStringLiteral("Start"), false, std::nullopt)
            .then([&outcome](RouteOutcome o) { outcome = o; });
        if (!until([&outcome] { return outcome.has_value(); }) || *outcome != RouteOutcome::applied) {
            state.SkipWithError("the route was not shown");
            return;
        }
        state.SetIterationTime(double(tookNs) / 1e9);
    }
    const MapScene &scene = b.model->scene();
    if (scene.routeLines().isEmpty() && scene.routeDimmedLines().isEmpty())
        state.SkipWithError("the route was not drawn");
}
BENCHMARK(BM_RequestRouteOnDevice)->UseManualTime()->Unit(benchmark::kMillisecond);

// The drawing part of a shown route on its own: lines, rooms on the route and markers of the
// far route on the large campus, in the usual look (0) and the parchment theme (1, footprints).
void BM_RedrawRoute(benchmark::State &state)
{
    const std::unique_ptr<Bench> large = largeCampusWithGraph(state);
    if (!large)
        return;
    Bench &b = *large;
    const VenueIndex &index = *b.model->venue().index();
    const VenueIndex::Building &from = index.buildings.first();
    std::optional<RouteOutcome> outcome;
    b.model
        ->requestRoute(farDestination(index), NavLonLat { from.lon, from.lat }, from.levels.first().id,
            QStringLiteral("Start"), false, std::nullopt)
        .then([&outcome](RouteOutcome o) { outcome = o; });
    if (!until([&outcome] { return outcome.has_value(); }) || *outcome != RouteOutcome::applied) {
        state.SkipWithError("the route was not shown");
        return;
    }
    b.model->applyTheme(false, state.range(0) == 1);
    for (auto _ : state) {
        b.model->refreshRouteLines();
        b.model->refreshMarkers();
    }
    state.counters["legs"] = double(b.model->routeSession()->route.legs.size());
    state.counters["markers"] = double(b.model->scene().markers().size());
}
BENCHMARK(BM_RedrawRoute)->ArgName("parchment")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
void BM_StudyRebuild(benchmark::State &state)
{
    Bench b;
    const QList<NavFeature> floor = syntheticFloor(300);
    const QStringList bands { "empty", "quiet", "busy", "full", "packed" };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qint64(b.clock.now()), Qt::UTC);
    QList<NavStudyRoom> rooms;
    for (int i = 0; i < 300; ++i) {
        NavStudyRoom room;
        room.feature = floor[i];
        room.levelId = QStringLiteral("QHV.BM.1");
        room.building = QStringLiteral("BM");
        OccupancyDTO o;
        o.roomId = floor[i].id;
        o.band = bands[i % 5];
        if (i % 3 == 0)
            o.confidence = QStringLiteral("high");
        if (i % 4 == 0)
            o.source = QStringLiteral("estimate");
        o.bookable = i % 2 == 0;
        o.freeUntil = now.addSecs(60 * (30 + i)).toString(Qt::ISODate);
        o.openNow = true;
        o.hoursToday = QList<QString> { QStringLiteral("08:00"), QStringLiteral("20:00") };
        room.occupancy = o;
        room.band = o.band;
        room.distanceM = (i * 37) % 500;
        rooms.append(room);
    }
    b.model->setStudyFreeForHours(2);
    for (auto _ : state)
        b.model->setAllStudyRooms(rooms); // notifies, then filters and sorts
    if (b.model->studyRooms().isEmpty())
        state.SkipWithError("no room was kept");
}
BENCHMARK(BM_StudyRebuild)->Unit(benchmark::kMillisecond);

void BM_ReportSegmentNear(benchmark::State &state)
{
    // Ten legs of 200 points each, a zigzag walk on one level, edge ids on every piece.
    RouteDTO route;
    for (int l = 0; l < 10; ++l) {
        RouteLegDTO leg;
        leg.levelId = QStringLiteral("QHV.BM.1");
        leg.kind = QStringLiteral("corridor");
        QList<std::optional<QString>> edges;
        for (int i = 0; i < 200; ++i) {
            const int n = l * 200 + i;
            leg.coords.append({ 8.5 + n * 2e-5, 47.3 + (n % 7) * 1e-5 });
            edges.append(QStringLiteral("tavrin:%1~%2").arg(n).arg(n + 1));
        }
        leg.edgeIds = edges;
        route.legs.append(leg);
    }
    const std::optional<QString> level = QStringLiteral("QHV.BM.1");
    const NavLonLat tap { 8.5 + 1234 * 2e-5, 47.3 + 3e-5 };
    for (auto _ : state)
        benchmark::DoNotOptimize(reportSegmentNear(route, level, tap, 25));
    if (!reportSegmentNear(route, level, tap, 25))
        state.SkipWithError("the tap found no piece");
}
BENCHMARK(BM_ReportSegmentNear)->Unit(benchmark::kMicrosecond);
/// A straight 2,400 m route east on one level, a step every 100 m.
RouteDTO straightRoute()
{
    constexpr double lon0 = 8.5, lat0 = 47.3;
    constexpr int lengthM = 2400;
    const double metresPerDegLon = 111320 * std::cos(lat0 * M_PI / 180);
    RouteDTO route;
    RouteLegDTO leg;
    leg.levelId = QStringLiteral("QHV.BM.1");
    leg.kind = QStringLiteral("walk");
    for (int m = 0; m <= lengthM; m += 10)
        leg.coords.append({ lon0 + m / metresPerDegLon, lat0 });
    route.legs = { leg };
    for (int m = 0; m < lengthM; m += 100)
        route.steps.append(RouteStepDTO {
            QStringLiteral("Turn left, 100 m"), leg.levelId, 100.0, QStringLiteral("turn-left"), double(m) });
    route.steps.append(RouteStepDTO {
        QStringLiteral("Arrive at BM 1.01"), leg.levelId, 0.0, QStringLiteral("arrive"), double(lengthM) });
    route.distanceM = lengthM;
    route.durationS = 1800;
    return route;
}

/// The footprint markers in the scene.
qsizetype footprintCount(const MapScene &scene)
{
    return std::count_if(scene.markers().cbegin(), scene.markers().cend(),
        [](const NavMarker &m) { return std::holds_alternative<NavMarker::Footstep>(m.kind); });
}

void BM_GuidedFix(benchmark::State &state)
{
    Bench b;
    b.model->applyTheme(false, true);
    NavRouteSession session;
    session.destination.title = QStringLiteral("BM 1.01");
    session.route = straightRoute();
    b.model->setRouteSession(session);
    const double metresPerDegLon = 111320 * std::cos(47.3 * M_PI / 180);
    double walked = 0;
    auto restart = [&] {
        b.model->endGuidance();
        b.model->startGuidance();
        walked = 0;
    };
    restart();
    // Metres walked per fix (the argument is in centimetres); 1,150 m walked leaves more than
    // the 1,127.5 m that 451 footprints cover ahead.
    const double stepM = double(state.range(0)) / 100;
    qint64 footprintRedraws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (walked > 1150 || !b.model->guideActive())
            restart();
        walked += stepM;
        b.clock.advance(1);
        MyLocation here;
        here.lon = 8.5 + walked / metresPerDegLon;
        here.lat = 47.3 + 1e-6 * (int(walked) % 3);
        here.levelId = QStringLiteral("QHV.BM.1");
        here.accuracyM = 4;
        here.source = MyLocation::Source::Ble;
        here.timestamp = b.clock.now();
        const qint64 markersRevision = b.model->scene().markersRevision();
        state.ResumeTiming();
        b.model->guideHandleFix(here);
        state.PauseTiming();
        if (b.model->scene().markersRevision() != markersRevision) {
            ++footprintRedraws;
            if (footprintCount(b.model->scene()) != 451) {
                state.SkipWithError("a redraw did not place 451 footprints");
                return;
            }
        }
        state.ResumeTiming();
    }
    if (!b.model->guide() || b.model->guide()->tracker.progress().s <= 0)
        state.SkipWithError("guidance did not follow the walk");
    state.counters["footprintRedrawsPerFix"] = double(footprintRedraws) / double(state.iterations());
}
BENCHMARK(BM_GuidedFix)->ArgName("cmPerFix")->Arg(140)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
