// SPDX-License-Identifier: MIT
// Qt Quick tests of the "Improve accuracy" entry screen on a whole app against the in-process
// dev server, with the location side replayed. `contributeHarness` scripts what the screen
// cannot: the location permission, the radio, the beacons heard and how the server plans walks;
// it counts the walks planned and the requests for the system settings.
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/tests/contributerig.h"
#include "contribute/upload/chunkuploader.h"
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
#include "venue/location/locationstack.h"

#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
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
        , uploader(env.clock(), folder.path())
    {
        services.app = &env.app();
        services.settings = &env.settings();
        services.feedback = &env.feedback();
        services.clock = &env.clock();
        services.makeRecorder = [&env, radio = radio] {
            // A settable radio: the machine's Bluetooth stack is no part of these tests.
            return std::make_unique<qvn::SensorRecorder>(
                env.location().locationManagerFactory(), env.location().motionSensorsFactory(), radio);
        };
        services.makeArSession = [] { return std::make_unique<qvn::UnsupportedArSession>(); };
        services.uploader = &uploader;
        services.systemSettings = &system;
        services.baseURL = env.server().baseURL();
        services.defaultBuilding = QStringLiteral("HG");
        services.campusBuildingCodes = { QStringLiteral("HG") };
        services.freeScanLevels = { QStringLiteral("QHV.HG.D"), QStringLiteral("QHV.HG.E") };
        services.defaultFreeLevel = QStringLiteral("QHV.HG.E");
        qvn::ContributeScreen::install(&services);
    }
    ~ContributeHarness() override { qvn::ContributeScreen::install(nullptr); }

    /// An opener's environment: its own interface (eleven walkers on the leaderboard, no walk
    /// to plan) and a position source that counts its calls.
    Q_PROPERTY(qvn::ContributeEnvironmentHolder *opener READ opener CONSTANT)
    qvn::ContributeEnvironmentHolder *opener()
    {
        if (!m_opener.environment().api) {
            m_openerAPI->serve = [](const QByteArray &, const QString &path) {
                if (path.startsWith(u"/api/v2/leaderboard")) {
                    QByteArray rows;
                    for (int rank = 1; rank <= 11; ++rank)
                        rows += (rank > 1 ? "," : "")
                            + QStringLiteral(R"({"rank": %1, "display_name": "Walker %1", "missions": 3})")
                                  .arg(rank)
                                  .toUtf8();
                    return qvn::ContributeAPI::Answer { "{\"all_time\": [" + rows + "]}", 200 };
                }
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
    Q_INVOKABLE int plans() const
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return int(state.contribute.plans.size());
    }

private:
    qvn::testing::ScreenTestEnv &m_env;
    std::shared_ptr<qvn::test::ScriptedContributeAPI> m_openerAPI
        = std::make_shared<qvn::test::ScriptedContributeAPI>();
    qvn::ContributeEnvironmentHolder m_opener;
    int m_positionAsked = 0;
    std::shared_ptr<qvn::BluetoothPowerState> radio = std::make_shared<qvn::BluetoothPowerState>();
    QTemporaryDir folder;
    qvn::ChunkUploader uploader;
    qvn::RecordingSystemSettings system;
    qvn::ContributeScreen::Services services;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "contribute_screen_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            engine.rootContext()->setContextProperty(
                QStringLiteral("contributeHarness"), new ContributeHarness(env, &engine));
        });
}

#include "quickmain.moc"
