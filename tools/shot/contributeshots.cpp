// SPDX-License-Identifier: MIT
#include "tools/shot/contributeshots.h"

#include "contribute/api/sharedcontributeapi.h"
#include "contribute/ar/arassisttracker.h"
#include "contribute/records/uploadmanifest.h"
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/floorpickermodel.h"
#include "contribute/screens/freescanmodel.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/screens/tourfeedbackmodel.h"
#include "contribute/screens/walkmapcontent.h"
#include "contribute/screens/walkmapsready.h"
#include "contribute/screens/walkunits.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/routewalkarscene.h"
#include "contribute/walk/walkprogress.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "map/navunitshape.h"
#include "platform/ar/syntheticarscene.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/beacons/bluetoothpowerstate.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "platform/systemsettings/recordingsystemsettings.h"
#include "positioning/localframe.h"
#include "positioning/service/sensorrecorder.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"
#include "tools/shot/framethrottle.h"
#include "tools/shot/shotcontributeapi.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/search/platereading.h"
#include "venue/store/venuestore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace qvn {
namespace {

using shot::err;

using shot::findItem;

using shot::ShotContributeAPI;

/// What one picture works with, made afresh for each.
struct ContributeVisit
{
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    ReplayClock clock { 1.8e9 };
    SensorReplay replay { SensorTrace {}, &clock };
    std::shared_ptr<BluetoothPowerState> bluetooth = std::make_shared<BluetoothPowerState>();
    std::unique_ptr<ChunkUploader> uploader;
    RecordingSystemSettings systemSettings;
    std::shared_ptr<ShotContributeAPI> api;
    bool worldTracking = true;
    /// A camera walking a corridor: "synthetic" tracking normally after a moment, "starting"
    /// still starting, "poor" seeing too little; empty: none ("route" is `routeCamera`).
    QString camera;
    /// A camera that walks the planned walk's route (`cameraWalk` moves it), tracking normally.
    std::unique_ptr<RouteWalkArScene> routeCamera;
    ContributeScreen::Services services;
    ContributeMapView::Services map;
    FreeScanModel::Services freeScan;
    MissionScreenModel::Services mission;
};

/// A camera that tracks the world or not; it delivers nothing (a desktop has none).
class TrackingFlagSession : public UnsupportedArSession
{
public:
    explicit TrackingFlagSession(bool tracking)
        : m_tracking(tracking)
    {
    }
    [[nodiscard]] bool isWorldTrackingSupported() const override { return m_tracking; }
    [[nodiscard]] bool supportsSceneDepth() const override { return m_tracking; }

private:
    bool m_tracking;
};

/// Where free-scan taps go, in metres of the campus frame: a start and a unit step.
struct TapLine
{
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 1;
};

/// The centre line of the longest corridor among `units`, from 3 m inside its west or south
/// end along its long side; north from the frame's origin without a corridor.
TapLine corridorLine(const QList<NavUnitShape> &units, const LocalFrame &frame)
{
    const double metresPerDegreeLon = std::cos(frame.originLat * M_PI / 180) * 111320;
    TapLine best;
    double longest = 0;
    for (const NavUnitShape &unit : units) {
        if (unit.typeKey != QStringLiteral("corridor"))
            continue;
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const NavPolygon &polygon : unit.polygons) {
            for (const NavLonLat &p : polygon.value(0)) {
                const double x = (p.lon - frame.originLon) * metresPerDegreeLon;
                const double y = (p.lat - frame.originLat) * 110574;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        const double length = std::max(maxX - minX, maxY - minY);
        if (!(length > longest))
            continue;
        longest = length;
        const bool eastWest = maxX - minX >= maxY - minY;
        best = eastWest ? TapLine { minX + 3, (minY + maxY) / 2, 1, 0 }
                        : TapLine { (minX + maxX) / 2, minY + 3, 0, 1 };
    }
    return best;
}

/// A leaderboard of `count` walkers; the second has a name far too long for its row.
QJsonObject leaders(int count)
{
    QJsonArray rows;
    for (int i = 1; i <= count; ++i) {
        const QString name
            = i == 2 ? QStringLiteral("Maximiliane ").repeated(84) : QStringLiteral("Walker %1").arg(i);
        rows.append(QJsonObject { { "rank", i }, { "display_name", i == 4 ? QStringLiteral("Ada") : name },
            { "missions", 40 - 3 * i }, { "metres_all", 2400.0 - 180.5 * i }, { "is_me", i == 4 } });
    }
    return QJsonObject { { "all_time", rows } };
}

/// Writes `count` parts of an earlier walk that still wait to upload under `root`.
bool writePending(const QString &root, int count)
{
    UploadManifest manifest;
    manifest.id = QStringLiteral("earlier-walk");
    manifest.createdAt = 1.8e9 - 3600;
    manifest.chunkCount = count;
    manifest.finished = true;
    const QString folder = root + QStringLiteral("/earlier-walk");
    if (!QDir().mkpath(folder))
        return false;
    for (int n = 0; n < count; ++n) {
        QFile chunk(folder + QStringLiteral("/chunk-%1.json.gz").arg(n));
        if (!chunk.open(QIODevice::WriteOnly) || chunk.write("part") != 4)
            return false;
    }
    QFile file(folder + QStringLiteral("/manifest.json"));
    return file.open(QIODevice::WriteOnly) && file.write(manifest.encode()) > 0;
}

/// The server's walk with `extra` merged into its mission and, when it has fewer than `stops`
/// stops, its stops (and the route's points) repeated back and forth until there are that many.
ContributeAPI::Answer amendPlan(ContributeAPI::Answer answer, const QJsonObject &extra, int stops)
{
    QJsonObject root = QJsonDocument::fromJson(answer.body).object();
    QJsonObject mission = root.value("mission").toObject();
    if (mission.isEmpty())
        return answer;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        mission.insert(it.key(), it.value());
    const QJsonArray own = mission.value("checkpoints").toArray();
    QJsonArray legs = mission.value("route").toArray();
    if (own.size() > 1 && own.size() < stops && legs.size() == 1) {
        QJsonObject leg = legs.first().toObject();
        const QJsonArray ownPoints = leg.value("pts").toArray();
        QJsonArray checkpoints = own;
        QJsonArray points = ownPoints;
        const qsizetype period = 2 * (own.size() - 1);
        for (qsizetype at = own.size(); at < stops; ++at) {
            const qsizetype m = at % period;
            const qsizetype from = m < own.size() ? m : period - m;
            QJsonObject stop = own.at(from).toObject();
            stop.insert("i", int(at));
            checkpoints.append(stop);
            if (from < ownPoints.size())
                points.append(ownPoints.at(from));
        }
        mission.insert("checkpoints", checkpoints);
        leg.insert("pts", points);
        mission.insert("route", QJsonArray { leg });
    }
    root.insert("mission", mission);
    answer.body = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return answer;
}

class ContributeShots
{
public:
    explicit ContributeShots(shot::FrameThrottle &frames)
        : m_frames(frames)
    {
        KitFeedback::install(&m_env.feedback());
    }
    ~ContributeShots()
    {
        ContributeScreen::install(nullptr);
        setSharedContributeAPI(nullptr);
    }

    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        SystemPrefs::shared()->setReduceMotion(true);
        const QJsonArray steps = state.value("steps").toArray();
        resetServer();
        if (!prepare(steps))
            return false;
        bool drawn = false;
        {
            QQmlApplicationEngine engine;
            QmlServices::put(engine, &m_visit->map);
            QmlServices::put(engine, &m_visit->freeScan);
            QmlServices::put(engine, &m_visit->mission);
            engine.loadData(QByteArrayLiteral(
                "import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Contribute\n"
                "PhoneWindow { visible: true; content: Component { ImproveAccuracyEntryView { anchors.fill: "
                "parent } } }\n"));
            auto *window = engine.rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
            m_window = window;
            m_screen = window ? window->findChild<ContributeScreen *>() : nullptr;
            if (m_screen && m_screen->ready() && runSteps(steps) && waitForWalkMaps()) {
                shot::runFor(400);
                // A pushed page wholly in view, not halfway in.
                const QImage image = shot::grabSettled(*window);
                drawn = !image.isNull() && image.save(path, "PNG");
            }
            // Nothing is left waiting on the server when the screen goes.
            m_visit->api->release();
            shot::runFor(100);
            m_screen = nullptr;
            m_window = nullptr;
        }
        shot::runFor(50);
        ContributeScreen::install(nullptr);
        setSharedContributeAPI(nullptr);
        m_visit.reset();
        return drawn;
    }

private:
    /// Runs the event loop until every walk map in view holds its style and the rooms its
    /// screen bound to it (no room load under way), so the picture never shows a map whose
    /// rooms are still coming; at most 10 s, then said on stderr.
    bool waitForWalkMaps()
    {
        const bool ready = shot::runUntil([this] { return walkMapsReady(*m_window); }, 10000);
        if (!ready)
            err() << "qvn-shot: a walk map's rooms were not in after 10 s" << Qt::endl;
        return ready;
    }

    void resetServer()
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.contribute.reset();
    }

    bool prepare(const QJsonArray &steps)
    {
        m_visit = std::make_unique<ContributeVisit>();
        ContributeVisit &v = *m_visit;
        v.settings = std::make_unique<AppSettings>(v.dir.filePath(QStringLiteral("settings.ini")));
        const QString uploads = v.dir.filePath(QStringLiteral("upload"));
        v.api = std::make_shared<ShotContributeAPI>(m_env.api());
        for (const QJsonValue &value : steps) {
            const QJsonObject step = value.toObject();
            if (step.contains("worldTracking"))
                v.worldTracking = step.value("worldTracking").toBool();
            if (step.contains("camera")) {
                v.camera = step.value("camera").toString();
                if (v.camera == u"route")
                    v.routeCamera = std::make_unique<RouteWalkArScene>(v.clock);
            }
            if (step.contains("planExtra") || step.contains("stops")) {
                const QJsonObject extra = step.value("planExtra").toObject();
                const int stops = step.value("stops").toInt(0);
                v.api->amend.insert(
                    QStringLiteral("/api/v2/missions/plan"), [extra, stops](ContributeAPI::Answer answer) {
                        return amendPlan(std::move(answer), extra, stops);
                    });
            }
            if (step.contains("walkTo"))
                v.replay.setPedometerAvailable(true);
            if (step.contains("answer")) {
                const QJsonObject answer = step.value("answer").toObject();
                v.api->canned.insert(answer.value("path").toString(),
                    { QJsonDocument(answer.value("body").toObject()).toJson(QJsonDocument::Compact),
                        answer.value("status").toInt(200) });
            }
            if (step.contains("coverage"))
                v.api->canned.insert(QStringLiteral("/api/v2/coverage"),
                    { QJsonDocument(step.value("coverage").toObject()).toJson(QJsonDocument::Compact), 200 });
            if (step.contains("leaders"))
                v.api->canned.insert(QStringLiteral("/api/v2/leaderboard"),
                    { QJsonDocument(leaders(step.value("leaders").toInt())).toJson(QJsonDocument::Compact),
                        200 });
            if (step.contains("hold"))
                v.api->held.append(step.value("hold").toString());
            if (step.contains("autoGrant"))
                v.replay.setAutoGrant(step.value("autoGrant").toBool());
            if (step.contains("pending")) {
                // The parts stay waiting: their upload is held.
                v.api->held.append(QStringLiteral("/api/v2/sessions"));
                if (!writePending(uploads, step.value("pending").toInt()))
                    return false;
            }
        }
        v.uploader = std::make_unique<ChunkUploader>(v.clock, uploads);
        setSharedContributeAPI(v.api);
        ContributeScreen::Services &s = v.services;
        s.app = &m_env.app();
        s.settings = v.settings.get();
        s.feedback = &m_env.feedback();
        s.clock = &v.clock;
        s.makeRecorder = [&v] {
            return std::make_unique<SensorRecorder>(
                v.replay.locationManagerFactory(), v.replay.motionSensorsFactory(), v.bluetooth);
        };
        s.makeArSession = [&v]() -> std::unique_ptr<ArSession> {
            if (v.routeCamera)
                return v.routeCamera->makeSession();
            if (v.camera.isEmpty())
                return std::make_unique<TrackingFlagSession>(v.worldTracking);
            SyntheticArScene scene = SyntheticArScene::corridorWalk();
            if (v.camera == u"starting")
                scene.tracking = { { 0, 1e6, ArTrackingState::Limited, ArTrackingReason::Initializing } };
            else if (v.camera == u"poor")
                scene.tracking
                    = { { 0, 1e6, ArTrackingState::Limited, ArTrackingReason::InsufficientFeatures } };
            return std::make_unique<SyntheticArSession>(v.clock, scene);
        };
        s.uploader = v.uploader.get();
        s.systemSettings = &v.systemSettings;
        s.baseURL = m_env.server().baseURL();
        s.defaultBuilding = QStringLiteral("HG");
        s.campusBuildingCodes = { QStringLiteral("HG") };
        s.freeScanLevels
            = { QStringLiteral("QHV.HG.U1"), QStringLiteral("QHV.HG.E"), QStringLiteral("QHV.HG.1") };
        s.defaultFreeLevel = QStringLiteral("QHV.HG.E");
        ContributeScreen::install(&s);
        // The walk map waits for a second tap on the picture's clock; the free scan's rooms
        // come from the dev server's sample campus.
        v.map.prefs = SystemPrefs::shared();
        v.map.clock = &v.clock;
        v.freeScan.makeVenueStore
            = [this] { return std::make_unique<VenueStore>(m_env.api(), m_env.settings()); };
        v.mission.makeVenueStore = v.freeScan.makeVenueStore;
        return true;
    }

    bool runSteps(const QJsonArray &steps)
    {
        // The first appearance's counts and leaderboard.
        shot::runFor(300);
        for (const QJsonValue &step : steps) {
            if (!run(step.toObject())) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                return false;
            }
            shot::runFor(50);
        }
        return true;
    }

    void serverContribute(const std::function<void(dev::DevContribute &)> &change)
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        change(state.contribute);
    }

    bool sensors(const QJsonObject &wanted)
    {
        ContributeVisit &v = *m_visit;
        const QString auth = wanted.value("auth").toString();
        if (auth == u"notDetermined")
            v.replay.setAuthorization(AuthorizationStatus::NotDetermined);
        else if (auth == u"denied")
            v.replay.setAuthorization(AuthorizationStatus::Denied);
        else if (auth == u"whenInUse")
            v.replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        else if (auth == u"always")
            v.replay.setAuthorization(AuthorizationStatus::AuthorizedAlways);
        else if (!auth.isEmpty())
            return false;
        if (wanted.value("precise").toBool())
            m_screen->controller()->recorder().requestPreciseLocation();
        if (wanted.contains("bluetooth"))
            v.bluetooth->setPoweredOn(wanted.value("bluetooth").toString() == u"on");
        if (const int beacons = wanted.value("beacons").toInt(); beacons > 0) {
            RangingBatch batch { v.clock.now(), {} };
            for (int minor = 1; minor <= beacons; ++minor)
                batch.beacons.append(
                    RangedBeacon { 1, minor, -70 - minor, 2.0, RangedBeacon::Proximity::Near });
            v.replay.injectRanging(batch);
        }
        return true;
    }

    bool tap(const QString &name)
    {
        QQuickItem *item = findItem(m_window->contentItem(), name);
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        const QMetaObject *meta = item->metaObject();
        if (meta->indexOfSignal("clicked()") >= 0)
            return QMetaObject::invokeMethod(item, "clicked");
        if (meta->indexOfSignal("tapped()") >= 0)
            return QMetaObject::invokeMethod(item, "tapped");
        return false;
    }

    bool scrollTo(const QString &name)
    {
        QQuickItem *item = findItem(m_window->contentItem(), name);
        QQuickItem *flickable = item ? item->parentItem() : nullptr;
        while (flickable && !flickable->inherits("QQuickFlickable"))
            flickable = flickable->parentItem();
        if (!flickable)
            return false;
        auto *content = flickable->property("contentItem").value<QQuickItem *>();
        const double top = item->mapToItem(content, QPointF(0, 0)).y() - 16;
        const double most = flickable->property("contentHeight").toDouble() - flickable->height();
        flickable->setProperty("contentY", std::max(0.0, std::min(top, most)));
        return true;
    }

    bool note(const QJsonObject &step)
    {
        auto *model = m_window->findChild<TourFeedbackModel *>();
        if (!model)
            return false;
        model->setOpen(true);
        model->setText(step.value("note").toString());
        if (step.value("send").toBool())
            model->send();
        return true;
    }

    /// The walk map of the planned walk over the whole window, as the guided walk shows it:
    /// `next` the stop walked to, `walked` metres past the stop before it, `otherFloor` the first
    /// stop on a floor other than the first stop's, `recording` whether the walk runs, `overview`
    /// the floor fitted; the floor's rooms from the server.
    bool showWalkMap(const QJsonObject &wanted)
    {
        ContributeController *controller = m_screen->controller();
        WalkProgressInput in = controller->progressInput();
        if (!in.mission || in.mission->checkpoints.empty())
            return false;
        const ContributeMission &mission = *in.mission;
        in.nextIndex = wanted.value("next").toInt(0);
        if (wanted.value("otherFloor").toBool()) {
            const QString first = mission.checkpoints.front().levelId.value_or(mission.levelId);
            const auto other = std::find_if(mission.checkpoints.begin(), mission.checkpoints.end(),
                [&](const ContributeCheckpoint &c) { return c.levelId.value_or(mission.levelId) != first; });
            if (other == mission.checkpoints.end())
                return false;
            in.nextIndex = qint64(other - mission.checkpoints.begin());
        }
        in.nextIndex = std::clamp<qint64>(in.nextIndex, 0, qint64(mission.checkpoints.size()) - 1);
        in.lastAnchorS = in.nextIndex > 0 ? mission.checkpointS[std::size_t(in.nextIndex - 1)] : 0;
        in.distanceSinceAnchor = wanted.value("walked").toDouble(0);
        in.canMeasureDistance = true;
        in.recording = wanted.value("recording").toBool(true);
        const std::optional<WalkMapContent> content = WalkMapContent::forMission(in, std::nullopt);
        if (!content)
            return false;
        QList<NavFeature> features;
        bool loaded = false;
        auto store = std::make_unique<VenueStore>(m_env.api(), m_env.settings());
        detach(
            [](VenueStore *store, QString level, QList<NavFeature> *features, bool *loaded) -> QCoro::Task<> {
                co_await store->load();
                *features = co_await store->features(level);
                *loaded = true;
            }(store.get(), content->levelId, &features, &loaded),
            "load the walk map's rooms");
        if (!shot::runUntil([&loaded] { return loaded; }, 10000))
            return false;
        const bool dark = ThemeStore::shared()->appearance() == ThemeStore::Appearance::Dark;
        const bool parchment = ThemeStore::shared()->marauder();
        auto *map = new ContributeMapView(m_window->contentItem());
        map->setServices({ SystemPrefs::shared(), {}, &m_visit->clock });
        map->setDark(dark);
        map->setParchment(parchment);
        map->setContent(QVariant::fromValue(*content));
        map->setUnits(QVariant::fromValue(WalkUnits::build(features, dark, parchment)));
        map->setUnitsRevision(1);
        map->setFollow(!wanted.value("overview").toBool());
        map->setZ(2000);
        map->setSize(m_window->contentItem()->size());
        map->start();
        if (!shot::runUntil([map] { return map->styleLoaded(); }, 10000))
            return false;
        if (wanted.value("overview").toBool())
            map->setOverviewRequest(1);
        // The camera's move (follow or overview) has eased in by the picture.
        shot::runFor(600);
        return true;
    }

    /// Starts the planned walk with the route camera and walks it at 1.2 m/s on the picture's
    /// clock: to each stop up to `confirm` (the stop number), confirming it at its door (the
    /// start and each confirmed stop pair the camera with the stop's map point, its door, so
    /// the walker stands there), then `then` metres on towards the next, or on until `before`
    /// metres short of it (the path ahead still to walk).
    bool cameraWalk(const QJsonObject &wanted)
    {
        ContributeVisit &v = *m_visit;
        ContributeController *c = m_screen->controller();
        if (!v.routeCamera || !c->mission() || c->phase() != ContributeController::Phase::ready)
            return false;
        v.routeCamera->setRoute(*c->mission());
        const auto doorOffset = [&] {
            const ContributeCheckpoint *stop = c->currentCheckpoint();
            const RoutePoint on = v.routeCamera->routePoint();
            return stop ? RoutePoint { stop->x - on.x, stop->y - on.y } : RoutePoint {};
        };
        v.routeCamera->setAside(doorOffset()); // the walk begins at the first stop's door
        m_screen->setArEnabled(true);
        c->setArEnabled(true);
        c->startWalk();
        const auto step = [&] {
            v.clock.advance(0.25);
            c->ar().drainQueue();
            shot::runFor(10);
        };
        const auto walk = [&](double metres) {
            for (double left = metres; left > 1e-9; left -= 0.3) {
                v.routeCamera->setWalked(v.routeCamera->walked() + std::min(0.3, left));
                step();
            }
        };
        const auto stepAside = [&](RoutePoint offset) {
            const RoutePoint from = v.routeCamera->aside();
            const int steps = int(std::ceil(std::hypot(offset.x - from.x, offset.y - from.y) / 0.3));
            for (int k = 1; k <= steps; ++k) {
                const double f = double(k) / steps;
                v.routeCamera->setAside(
                    { from.x + f * (offset.x - from.x), from.y + f * (offset.y - from.y) });
                step();
            }
        };
        step(); // the camera starts tracking at the door: the start's pair
        step();
        stepAside({});
        for (int stop = 1; stop <= wanted.value("confirm").toInt(); ++stop) {
            walk(c->nextCheckpointS() - (c->anchors().back().s + c->distanceSinceAnchor()));
            stepAside(doorOffset());
            c->confirmCheckpoint();
            stepAside({});
            walk(0.3);
        }
        if (wanted.contains("before"))
            walk(c->nextCheckpointS() - (c->anchors().back().s + c->distanceSinceAnchor())
                - wanted.value("before").toDouble());
        else
            walk(wanted.value("then").toDouble());
        return c->alignment().has_value();
    }

    bool waitForPhase(const QString &name)
    {
        const QMetaEnum phases = QMetaEnum::fromType<ContributeController::Phase>();
        bool ok = false;
        const int wanted = phases.keyToValue(name.toLatin1().constData(), &ok);
        ContributeController *controller = m_screen->controller();
        // An upload's waits run on the screen's clock: it moves on while the phase is not there.
        return ok
            && shot::runUntil(
                [&] {
                    if (int(controller->phase()) == wanted)
                        return true;
                    m_visit->clock.advance(0.25);
                    shot::runFor(20);
                    return int(controller->phase()) == wanted;
                },
                10000);
    }

    /// The guided walk's steps; none when `step` is none of them, else whether it ran.
    std::optional<bool> runWalkStep(const QJsonObject &step)
    {
        ContributeScreen &screen = *m_screen;
        ContributeController *controller = screen.controller();
        if (step.contains("holdNow")) {
            m_visit->api->held.append(step.value("holdNow").toString());
            return true;
        }
        if (step.contains("ar")) {
            screen.setArEnabled(step.value("ar").toBool());
            return true;
        }
        if (step.contains("floorTo")) {
            controller->setFloorTo(step.value("floorTo").toString());
            return true;
        }
        if (step.contains("walkTo"))
            return walkTo(step.value("walkTo").toDouble());
        if (step.contains("confirm")) {
            // Stops confirmed one by one, each past the tap guard; "floorChange" confirms up to
            // the stop with the stairs, "otherFloor" up to the first stop beyond them.
            const QJsonValue wanted = step.value("confirm");
            for (int n = 0; n < 40; ++n) {
                const ContributeCheckpoint *stop = controller->currentCheckpoint();
                if (!stop)
                    return false;
                const bool there = wanted.isDouble()      ? n >= wanted.toInt()
                    : wanted.toString() == u"floorChange" ? stop->floorChange.has_value()
                                                          : !controller->onMissionLevel();
                if (there)
                    return true;
                controller->confirm();
                advance(2.5);
            }
            return false;
        }
        if (step.contains("plate")) {
            PlateOCR::Reading reading;
            reading.room = step.value("plate").toString();
            reading.confidence = 0.9;
            controller->handlePlate(reading, m_visit->clock.now());
            return controller->lastPlate() == reading.room;
        }
        if (step.contains("arView")) {
            controller->setARView(step.value("arView").toBool());
            return controller->arViewOn() == step.value("arView").toBool();
        }
        if (step.contains("text")) {
            // {"text": {"objectName": "typed text"}}
            const QJsonObject texts = step.value("text").toObject();
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                QQuickItem *item = findItem(m_window->contentItem(), it.key());
                if (!item || !item->setProperty("text", it.value().toString()))
                    return false;
            }
            return true;
        }
        return std::nullopt;
    }

    /// The pedometer has walked the walker to `before` metres short of the stop walked to
    /// (negative: past it), counted from the last confirmed stop.
    bool walkTo(double before)
    {
        ContributeController *controller = m_screen->controller();
        if (controller->anchors().empty() || !controller->currentCheckpoint())
            return false;
        const ContributeController::Anchor &last = controller->anchors().back();
        const double walked = last.walked + std::max(0.0, controller->nextCheckpointS() - last.s - before);
        PedometerSample sample;
        sample.endTime = m_visit->clock.now();
        sample.steps = std::max<int64_t>(1, std::llround(walked / 0.7));
        sample.distanceM = walked;
        emit m_visit->replay.pedometer(sample);
        return controller->canMeasureDistance();
    }

    /// Moves the sensors' and the screen's clock on in quarter seconds, the event loop running.
    /// A long wait without a camera draws only its end: the minutes a free scan waits would
    /// otherwise draw hundreds of frames that no picture keeps.
    void advance(double seconds)
    {
        std::optional<shot::FrameThrottle::Hold> held;
        if (seconds >= kLongWaitSeconds && holdsFrames())
            held.emplace(m_frames);
        for (double left = seconds; left > 1e-9; left -= 0.25) {
            m_visit->clock.advance(std::min(0.25, left));
            shot::runFor(held ? 5 : 30);
        }
        if (held) {
            held.reset();
            shot::runFor(shot::FrameThrottle::kSettleAfterHoldMs);
        }
    }

    /// Shorter waits draw as they go: holding their few frames back and drawing the settling
    /// ones after it would cost more than it saves.
    static constexpr double kLongWaitSeconds = 10;

    /// Whether the clock's steps may go undrawn: a camera's view is placed from the frames it
    /// was drawn in, so with one every step draws.
    bool holdsFrames() const { return m_visit->camera.isEmpty() && !m_visit->routeCamera; }

    bool run(const QJsonObject &step)
    {
        for (const char *before : { "worldTracking", "camera", "answer", "coverage", "leaders", "hold",
                 "pending", "autoGrant", "planExtra", "stops" }) {
            if (step.contains(QLatin1String(before)))
                return true; // taken before the screen was made
        }
        ContributeScreen &screen = *m_screen;
        if (const std::optional<bool> walked = runWalkStep(step))
            return *walked;
        if (step.contains("consent")) {
            screen.setConsent(step.value("consent").toBool());
            return true;
        }
        if (step.contains("sensors"))
            return sensors(step.value("sensors").toObject());
        if (step.contains("plan")) {
            const QString mode = step.value("plan").toString();
            serverContribute([&mode](dev::DevContribute &c) {
                c.planMode = mode == u"message" ? dev::DevContribute::PlanMode::message
                    : mode == u"none"           ? dev::DevContribute::PlanMode::none
                                                : dev::DevContribute::PlanMode::walk;
            });
            return true;
        }
        if (step.contains("verdict")) {
            const QJsonObject verdict = step.value("verdict").toObject();
            const int polls = step.value("thinkPolls").toInt(0);
            serverContribute([&](dev::DevContribute &c) {
                c.verdict = verdict;
                c.thinkPolls = polls;
            });
            return true;
        }
        if (step.contains("tap"))
            return tap(step.value("tap").toString());
        if (step.contains("floor")) {
            auto *picker = m_window->findChild<FloorPickerModel *>();
            if (!picker || !shot::runUntil([picker] { return !picker->loading(); }, 10000))
                return false;
            picker->choose(step.value("floor").toString());
            return true;
        }
        if (step.contains("record")) {
            screen.controller()->startWalk();
            return true;
        }
        if (step.contains("finish")) {
            screen.controller()->finish(step.value("finish").toString());
            return true;
        }
        if (step.contains("freeTaps")) {
            // Taps at these metres along the floor's longest corridor (north of the campus
            // frame's origin before the rooms are in), as a free scan's map takes them.
            const LocalFrame frame = LocalFrame::campusDefault();
            auto *model = m_window->findChild<FreeScanModel *>();
            const TapLine line = model
                ? corridorLine(qvariant_cast<QList<NavUnitShape>>(model->units()), frame)
                : TapLine {};
            const double metresPerDegreeLon = std::cos(frame.originLat * M_PI / 180) * 111320;
            for (const QJsonValue &metres : step.value("freeTaps").toArray()) {
                const double x = line.x + line.dx * metres.toDouble();
                const double y = line.y + line.dy * metres.toDouble();
                screen.controller()->tapFreePosition(
                    frame.originLon + x / metresPerDegreeLon, frame.originLat + y / 110574);
            }
            // The picture has no live position for the camera to start on: it frames the taps
            // as "Show all taps" does.
            if (model && !step.value("freeTaps").toArray().isEmpty())
                model->showAll();
            return true;
        }
        if (step.contains("note"))
            return note(step);
        if (step.contains("advance")) {
            advance(step.value("advance").toDouble());
            return true;
        }
        if (step.contains("phase"))
            return waitForPhase(step.value("phase").toString());
        if (step.contains("shows")) {
            const QString name = step.value("shows").toString();
            return shot::runUntil(
                [this, &name] {
                    QQuickItem *item = findItem(m_window->contentItem(), name);
                    return item && item->isVisible();
                },
                10000);
        }
        if (step.contains("walkMap"))
            return showWalkMap(step.value("walkMap").toObject());
        if (step.contains("cameraWalk"))
            return cameraWalk(step.value("cameraWalk").toObject());
        if (step.contains("rooms")) {
            // The free scan's rooms, loaded from the server.
            auto *model = m_window->findChild<FreeScanModel *>();
            return model && shot::runUntil([model] { return model->unitCount() > 0; }, 10000);
        }
        if (step.contains("beacons"))
            return sensors(QJsonObject { { "beacons", step.value("beacons") } });
        if (step.contains("scrollTo"))
            return scrollTo(step.value("scrollTo").toString());
        return false;
    }

    shot::FrameThrottle &m_frames;
    testing::ScreenTestEnv m_env;
    std::unique_ptr<ContributeVisit> m_visit;
    ContributeScreen *m_screen = nullptr;
    QQuickWindow *m_window = nullptr;
};

/// The states of every tools/shot/contribute*.states.json, in file order.
QJsonArray contributeStates()
{
    QJsonArray states;
    const QDir folder(QStringLiteral(":/qvn/shot"));
    for (const QString &name :
        folder.entryList({ QStringLiteral("contribute*.states.json") }, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QJsonValue &state :
            QJsonDocument::fromJson(file.readAll()).object().value("states").toArray())
            states.append(state);
    }
    return states;
}

} // namespace

int runContributeShots(const QCommandLineParser &parser, shot::FrameThrottle &frames)
{
    const QString screen = QStringLiteral("contribute");
    const auto planned = shot::planShots(parser, screen, contributeStates());
    if (const int *exitCode = std::get_if<int>(&planned))
        return *exitCode;
    ContributeShots shots(frames);
    return shot::runShots(std::get<QList<shot::ShotJob>>(planned),
        [&shots](const shot::ShotJob &job) { return shots.shoot(job.state, job.theme, job.path); });
}

} // namespace qvn
