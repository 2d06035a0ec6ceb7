// SPDX-License-Identifier: MIT
// Qt Quick tests of the "Improve accuracy" entry screen on a whole app against the in-process
// dev server, with the location side replayed. `contributeHarness` scripts what the screen
// cannot: the location permission, the radio, the beacons heard and how the server plans walks;
// it counts the walks planned and the requests for the system settings.
#include "contribute/api/sharedcontributeapi.h"
#include "contribute/ar/arassisttracker.h"
#include "contribute/records/uploadmanifest.h"
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/freescanmodel.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/screens/tests/contributerig.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/routewalkarscene.h"
#include "core/appsettings.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "platform/systemsettings/recordingsystemsettings.h"
#include "positioning/service/sensorrecorder.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_ContributePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

class ContributeHarness : public QObject
{
    Q_OBJECT
public:
    explicit ContributeHarness(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , m_env(env)
        , uploader(std::make_unique<qvn::ChunkUploader>(env.clock(), folder.path()))
    {
        services.app = &env.app();
        services.settings = &env.settings();
        services.feedback = &env.feedback();
        services.clock = &env.clock();
        services.makeRecorder = [this, &env] {
            // A settable radio: the machine's Bluetooth stack is no part of these tests.
            auto recorder = std::make_unique<qvn::SensorRecorder>(
                env.location().locationManagerFactory(), env.location().motionSensorsFactory(), radio);
            m_lastRecorder = recorder.get();
            return recorder;
        };
        services.makeArSession = [this]() -> std::unique_ptr<qvn::ArSession> {
            if (m_routeCamera)
                return m_routeCameras.back()->makeSession();
            return std::make_unique<qvn::test::FlagArSession>(m_worldTracking, m_worldTracking);
        };
        services.uploader = uploader.get();
        services.systemSettings = &system;
        services.baseURL = env.server().baseURL();
        services.defaultBuilding = QStringLiteral("HG");
        services.campusBuildingCodes = { QStringLiteral("HG") };
        services.freeScanLevels = { QStringLiteral("QHV.HG.D"), QStringLiteral("QHV.HG.E") };
        services.defaultFreeLevel = QStringLiteral("QHV.HG.E");
        qvn::ContributeScreen::install(&services);
        // The walk map waits for a second tap on the app's clock and keeps its ring still; the
        // free scan's rooms come from the dev server's sample campus.
        prefs.setReduceMotion(true);
        mapServices.prefs = &prefs;
        mapServices.headings = env.location().locationManagerFactory();
        mapServices.clock = &env.clock();
        freeScanServices.makeVenueStore
            = [&env] { return std::make_unique<qvn::VenueStore>(env.api(), env.settings()); };
        missionServices.makeVenueStore = freeScanServices.makeVenueStore;
    }

    /// Puts the walk map's and the free scan's services on `engine`.
    void putOn(QQmlEngine &engine)
    {
        qvn::QmlServices::put(engine, &mapServices);
        qvn::QmlServices::put(engine, &freeScanServices);
        qvn::QmlServices::put(engine, &missionServices);
    }
    ~ContributeHarness() override
    {
        qvn::ContributeScreen::install(nullptr);
        qvn::setSharedContributeAPI(nullptr);
    }

    /// The services the next screens get: with or without the app model, on a device whose
    /// camera tracks the world or not.
    Q_INVOKABLE void configure(bool withAppModel, bool worldTracking)
    {
        services.app = withAppModel ? &m_env.app() : nullptr;
        m_worldTracking = worldTracking;
        qvn::ContributeScreen::install(&services);
    }

    /// The interface the navigate tab shares, as the program sets it; off: none shared. It
    /// serves two walkers on the leaderboard and no walk to plan.
    Q_INVOKABLE void shareInterface(bool on)
    {
        m_sharedAPI->serve = [](const QByteArray &, const QString &path) {
            if (path.startsWith(u"/api/v2/leaderboard"))
                return qvn::ContributeAPI::Answer {
                    R"({"all_time": [{"rank": 1, "display_name": "Ada", "missions": 4},
                        {"rank": 2, "display_name": "Bo", "missions": 2}]})",
                    200
                };
            return qvn::ContributeAPI::Answer { R"({"message": "Shared: nothing to walk."})", 200 };
        };
        qvn::setSharedContributeAPI(on ? m_sharedAPI : nullptr);
    }
    Q_INVOKABLE int sharedRequests(const QString &prefix) const { return m_sharedAPI->count(prefix); }
    /// What the beacon hunt would get from `screen`: "opener", "shared" or "own" interface,
    /// with " + position" when it has a position source.
    Q_INVOKABLE QString huntSource(qvn::ContributeScreen *screen) const
    {
        const std::shared_ptr<qvn::ContributeAPI> api = screen->huntAPI();
        const QString source = api == m_openerAPI ? QStringLiteral("opener")
            : api == m_sharedAPI                  ? QStringLiteral("shared")
                                                  : QStringLiteral("own");
        return screen->huntPositionSource() ? source + QStringLiteral(" + position") : source;
    }

    /// Earlier walks with `count` parts still to upload (0: none), found by the next screens'
    /// uploader (an uploader reads its folder once).
    Q_INVOKABLE bool setPending(int count)
    {
        // A folder of its own each time: the last uploader may still be busy with its own.
        const QString root = folder.filePath(QStringLiteral("uploads-%1").arg(++m_uploadFolders));
        if (!writePending(QDir(root + QStringLiteral("/earlier-walk")), count))
            return false;
        uploader = std::make_unique<qvn::ChunkUploader>(m_env.clock(), root);
        services.uploader = uploader.get();
        qvn::ContributeScreen::install(&services);
        return true;
    }

    /// The opener's answer to the coverage request: `status` and `body`.
    Q_INVOKABLE void answerCoverage(int status, const QString &body)
    {
        m_coverage = { body.toUtf8(), status };
    }

    /// How the dev server judges notes: "thinking" for the first `thinkPolls` requests, then
    /// `verdict` ({"mission": "new"} sends a new walk of the last one planned).
    Q_INVOKABLE void judgeNotes(int thinkPolls, const QVariantMap &verdict)
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.contribute.thinkPolls = thinkPolls;
        state.contribute.verdict = QJsonObject::fromVariantMap(verdict);
    }
    /// Verdict requests the dev server answered, over all notes.
    Q_INVOKABLE int verdictRequests() const
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        int total = 0;
        for (const int polls : std::as_const(state.contribute.feedbackPolls))
            total += polls;
        return total;
    }
    /// Seconds until the next wait on the app's clock ends; -1 when nothing waits.
    Q_INVOKABLE double nextDueIn() const
    {
        const std::optional<double> due = m_env.clock().nextDue();
        return due ? *due - m_env.clock().now() : -1;
    }
    /// A double click at (`x`, `y`) of `item`: both clicks at one event time, as a quick hand
    /// makes them (the Qt Quick test's own sequence puts half a second between them).
    Q_INVOKABLE void doubleClick(QQuickItem *item, double x, double y)
    {
        QTest::mouseDClick(item->window(), Qt::LeftButton, {}, item->mapToScene(QPointF(x, y)).toPoint());
    }
    /// Steps the app's clock (and the replayed sensors) by `seconds`.
    Q_INVOKABLE void advance(double seconds) { m_env.advance(seconds); }

    /// An opener's environment: its own interface (eleven walkers on the leaderboard, no walk
    /// to plan) and a position source that counts its calls.
    Q_PROPERTY(qvn::ContributeEnvironmentHolder *opener READ opener CONSTANT)
    qvn::ContributeEnvironmentHolder *opener()
    {
        if (!m_opener.environment().api) {
            m_openerAPI->serve = [this](const QByteArray &, const QString &path) {
                if (path.startsWith(u"/api/v2/leaderboard")) {
                    QByteArray rows;
                    for (int rank = 1; rank <= 11; ++rank)
                        rows += (rank > 1 ? "," : "")
                            + QStringLiteral(R"({"rank": %1, "display_name": "Walker %1", "missions": 3})")
                                  .arg(rank)
                                  .toUtf8();
                    return qvn::ContributeAPI::Answer { "{\"all_time\": [" + rows + "]}", 200 };
                }
                if (path.startsWith(u"/api/v2/coverage"))
                    return m_coverage;
                if (path.endsWith(u"/feedback"))
                    return qvn::ContributeAPI::Answer { "busy", 500 };
                return qvn::ContributeAPI::Answer { R"({"message": "Nothing to walk here."})", 200 };
            };
            m_opener.setEnvironment({ m_openerAPI, [this] {
                                         ++m_positionAsked;
                                         return std::optional(qvn::PositionSnapshot {
                                             QStringLiteral("QHV.HG.E"), 1, 2, 7.4374, 46.9509, 3 });
                                     } });
        }
        return &m_opener;
    }
    /// The opener's requests whose "METHOD /path" starts with `prefix`.
    Q_INVOKABLE int openerRequests(const QString &prefix) const { return m_openerAPI->count(prefix); }
    Q_INVOKABLE int positionAsked() const { return m_positionAsked; }

    /// Whether the sensors of the last screen made still record (a screen gone took them along).
    Q_INVOKABLE bool sensorsRecording() const { return m_lastRecorder && m_lastRecorder->isRunning(); }

    Q_INVOKABLE int settingsOpened() const { return system.opened(); }
    /// A first launch again: the kept consent goes.
    Q_INVOKABLE void forgetOptions()
    {
        services.settings->remove(QLatin1String(qvn::ContributeScreen::kConsent));
    }

    /// "notDetermined", "denied", "whenInUse" or "always", told to every replayed manager.
    Q_INVOKABLE void setAuthorization(const QString &status)
    {
        using qvn::AuthorizationStatus;
        const AuthorizationStatus value = status == u"denied" ? AuthorizationStatus::Denied
            : status == u"whenInUse"                          ? AuthorizationStatus::AuthorizedWhenInUse
            : status == u"always"                             ? AuthorizationStatus::AuthorizedAlways
                                                              : AuthorizationStatus::NotDetermined;
        m_env.location().replay()->setAuthorization(value);
    }
    Q_INVOKABLE void setAutoGrant(bool on) { m_env.location().replay()->setAutoGrant(on); }
    Q_INVOKABLE void setRadio(bool on) { radio->setPoweredOn(on); }
    /// One ranging window hearing `count` campus beacons.
    Q_INVOKABLE void hearBeacons(int count)
    {
        qvn::RangingBatch batch { m_env.location().replayClock()->now(), {} };
        for (int minor = 1; minor <= count; ++minor)
            batch.beacons.append(
                qvn::RangedBeacon { 1, minor, -70, 2.0, qvn::RangedBeacon::Proximity::Near });
        m_env.location().replay()->injectRanging(batch);
    }
    /// The server's walk plans from now on: "walk" or "message" (none, with its message); the
    /// walks planned so far are forgotten.
    Q_INVOKABLE void planWalks(const QString &mode)
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.contribute.reset();
        if (mode == u"message")
            state.contribute.planMode = qvn::dev::DevContribute::PlanMode::message;
    }
    /// The "status" of every finish the server has been sent, over all sessions.
    Q_INVOKABLE QStringList finishStatuses() const
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        QStringList statuses;
        for (const qvn::dev::DevContributeSession &session : std::as_const(state.contribute.sessions)) {
            for (const QJsonObject &finish : session.finishes)
                statuses << finish.value(QStringLiteral("status")).toString();
        }
        return statuses;
    }
    /// The next screens' camera: one that walks the planned walk (`cameraOnRoute`,
    /// `walkCamera`) instead of a camera that delivers nothing.
    Q_INVOKABLE void useRouteCamera(bool on)
    {
        m_routeCamera = on;
        if (on) // earlier cameras stay: sessions made of them may still run
            m_routeCameras.push_back(std::make_unique<qvn::RouteWalkArScene>(m_env.clock()));
    }
    /// The route camera stands at the start of `screen`'s planned walk (before it starts).
    Q_INVOKABLE bool cameraOnRoute(qvn::ContributeScreen *screen)
    {
        const auto &mission = screen->controller()->mission();
        if (!m_routeCamera || !mission)
            return false;
        m_routeCameras.back()->setRoute(*mission);
        return true;
    }
    /// Walks the route camera `metres` on at 1.2 m/s, the app's clock with it.
    Q_INVOKABLE void walkCamera(qvn::ContributeScreen *screen, double metres)
    {
        qvn::RouteWalkArScene &camera = *m_routeCameras.back();
        for (double left = metres; left > 1e-9; left -= 0.3) {
            camera.setWalked(camera.walked() + std::min(0.3, left));
            m_env.advance(0.25);
            screen->controller()->ar().drainQueue();
            QCoreApplication::processEvents();
        }
    }
    /// Metres from the walker to the stop walked to, by the walk's own count.
    Q_INVOKABLE double metresToStop(qvn::ContributeScreen *screen) const
    {
        const qvn::ContributeController &c = *screen->controller();
        return c.nextCheckpointS() - (c.anchors().back().s + c.distanceSinceAnchor());
    }
    /// Whether the camera reads door plates (under the tracker's lock).
    Q_INVOKABLE bool readsPlates(qvn::ContributeScreen *screen) const
    {
        return screen->controller()->ar().ocrEnabled();
    }
    Q_INVOKABLE int plans() const
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return int(state.contribute.plans.size());
    }

private:
    bool writePending(const QDir &earlier, int count)
    {
        if (count == 0)
            return true;
        qvn::UploadManifest manifest;
        manifest.id = QStringLiteral("earlier-walk");
        manifest.createdAt = m_env.clock().now() - 3600;
        manifest.chunkCount = count;
        manifest.finished = true;
        if (!earlier.mkpath(QStringLiteral(".")))
            return false;
        for (int n = 0; n < count; ++n) {
            QFile chunk(earlier.filePath(QStringLiteral("chunk-%1.json.gz").arg(n)));
            if (!chunk.open(QIODevice::WriteOnly) || chunk.write("part") != 4)
                return false;
        }
        QFile file(earlier.filePath(QStringLiteral("manifest.json")));
        return file.open(QIODevice::WriteOnly) && file.write(manifest.encode()) > 0;
    }

    qvn::testing::ScreenTestEnv &m_env;
    std::shared_ptr<qvn::test::ScriptedContributeAPI> m_openerAPI
        = std::make_shared<qvn::test::ScriptedContributeAPI>();
    qvn::ContributeEnvironmentHolder m_opener;
    int m_positionAsked = 0;
    std::shared_ptr<qvn::test::ScriptedContributeAPI> m_sharedAPI
        = std::make_shared<qvn::test::ScriptedContributeAPI>();
    qvn::ContributeAPI::Answer m_coverage { R"({"levels": [], "auto_level": null})", 200 };
    bool m_worldTracking = false;
    bool m_routeCamera = false;
    std::vector<std::unique_ptr<qvn::RouteWalkArScene>> m_routeCameras;
    int m_uploadFolders = 0;
    QPointer<qvn::SensorRecorder> m_lastRecorder;
    std::shared_ptr<qvn::BluetoothPowerState> radio = std::make_shared<qvn::BluetoothPowerState>();
    QTemporaryDir folder;
    std::unique_ptr<qvn::ChunkUploader> uploader;
    qvn::RecordingSystemSettings system;
    qvn::ContributeScreen::Services services;
    qvn::SystemPrefs prefs { nullptr };
    qvn::ContributeMapView::Services mapServices;
    qvn::FreeScanModel::Services freeScanServices;
    qvn::MissionScreenModel::Services missionServices;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "contribute_screen_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            auto *harness = new ContributeHarness(env, &engine);
            harness->putOn(engine);
            engine.rootContext()->setContextProperty(QStringLiteral("contributeHarness"), harness);
        });
}

#include "quickmain.moc"
