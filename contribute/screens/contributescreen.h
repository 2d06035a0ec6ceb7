// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeenvironment.h"
#include "contribute/records/leaderboardentry.h"
#include "contribute/screens/contributeenvironmentholder.h"
#include "contribute/walk/contributecontroller.h"
#include "core/async.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace qvn {

class AppModel;
class AppSettings;
class ArSession;
class ChunkUploader;
class Clock;
class Feedback;
class SensorRecorder;
class SystemSettings;
class TextRecognizer;

/// The controller of the "Improve accuracy" entry screen: the walk options the user keeps
/// between visits (consent, length, camera assist, wall measuring, free-scan floor), the live
/// sensor check, the guided walk's planning and the free scan's start, whether a walk screen
/// covers the window, the parts of earlier walks still uploading and the leaderboard.
///
/// It owns one `ContributeController` for its whole life (over `sharedContributeAPI()`, else a
/// standalone client with the fallback headers) and hands it to both walk screens. Made by the
/// QML view with no arguments; what it works with comes from `install` (without installed
/// services `ready` is false and it does nothing).
///
/// Triggers: `appear()` each time the screen comes on screen (adopts the opener's interface
/// and position source, copies the options into the controller, starts the sensor check
/// with consent, counts pending parts, asks for the leaderboard); `disappear()` stops the
/// sensor check unless a walk screen shows or a walk records; consent turned on starts it.
/// The sensor check runs the recorder without recording.
///
/// Main thread only. Every property notifies only on a real change.
class ContributeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(qvn::ContributeController *controller READ controller CONSTANT)
    Q_PROPERTY(QString building READ building CONSTANT)
    /// The opener's environment as QML hands it in (may be null); read at every appearance.
    Q_PROPERTY(qvn::ContributeEnvironmentHolder *environment READ environmentHolder WRITE setEnvironmentHolder
            NOTIFY environmentChanged)
    Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY consentChanged)
    Q_PROPERTY(int minutes READ minutes WRITE setMinutes NOTIFY minutesChanged)
    Q_PROPERTY(bool arEnabled READ arEnabled WRITE setArEnabled NOTIFY arEnabledChanged)
    Q_PROPERTY(bool lidarEnabled READ lidarEnabled WRITE setLidarEnabled NOTIFY lidarEnabledChanged)
    Q_PROPERTY(QString freeLevel READ freeLevel WRITE setFreeLevel NOTIFY freeLevelChanged)
    /// The free-scan floors, lowest first: {id, label}.
    Q_PROPERTY(QVariantList freeLevels READ freeLevels CONSTANT)
    Q_PROPERTY(QString freeScanButtonTitle READ freeScanButtonTitle NOTIFY freeLevelChanged)
    Q_PROPERTY(bool hasAppModel READ hasAppModel CONSTANT)
    /// The app-wide step-free setting; false and unchangeable without an app model.
    Q_PROPERTY(bool stepFree READ stepFree WRITE setStepFree NOTIFY stepFreeChanged)
    Q_PROPERTY(bool worldTracking READ worldTracking CONSTANT)
    /// "Measure walls with LiDAR" shows: camera assist on a device with scene depth.
    Q_PROPERTY(bool lidarShown READ lidarShown NOTIFY arEnabledChanged)
    Q_PROPERTY(bool showMission READ showMission NOTIFY showMissionChanged)
    Q_PROPERTY(bool showFree READ showFree NOTIFY showFreeChanged)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    Q_PROPERTY(qint64 pendingChunks READ pendingChunks NOTIFY pendingChunksChanged)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY pendingChunksChanged)
    /// The controller's message while it is idle; empty otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    /// The sensor check's rows and its one button ("" for none).
    Q_PROPERTY(bool locationOk READ locationOk NOTIFY sensorsChanged)
    Q_PROPERTY(QString locationText READ locationText NOTIFY sensorsChanged)
    Q_PROPERTY(bool bluetoothOk READ bluetoothOk NOTIFY sensorsChanged)
    Q_PROPERTY(QString bluetoothText READ bluetoothText NOTIFY sensorsChanged)
    Q_PROPERTY(bool beaconsOk READ beaconsOk NOTIFY sensorsChanged)
    Q_PROPERTY(QString beaconsText READ beaconsText NOTIFY sensorsChanged)
    Q_PROPERTY(QString sensorActionTitle READ sensorActionTitle NOTIFY sensorsChanged)
    Q_PROPERTY(QString bluetoothActionTitle READ bluetoothActionTitle NOTIFY sensorsChanged)
    Q_PROPERTY(bool recorderRunning READ recorderRunning NOTIFY sensorsChanged)
    /// The newest leaderboard: {identity, rank, name, isMe, coverage, walks}.
    Q_PROPERTY(QVariantList leaderboard READ leaderboardRows NOTIFY leaderboardChanged)
    /// The summary: the line under "Thank you!", the first tile's label.
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY summaryChanged)
    Q_PROPERTY(QString firstTileLabel READ firstTileLabel NOTIFY summaryChanged)

public:
    /// What the screens work with; none of it owned (all must outlive the screens).
    struct Services
    {
        AppModel *app = nullptr; ///< optional: its step-free setting, the lifts and stairs row
        AppSettings *settings = nullptr; ///< where the walk options are kept
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        std::function<std::unique_ptr<SensorRecorder>()> makeRecorder;
        std::function<std::unique_ptr<ArSession>()> makeArSession;
        std::shared_ptr<const TextRecognizer> recognizer;
        ChunkUploader *uploader = nullptr;
        SystemSettings *systemSettings = nullptr; ///< optional: "Open Settings"
        QUrl baseURL; ///< the standalone client's server when no interface is shared
        std::function<ContributeAPI::Headers()> fallbackHeaders; ///< its headers
        QString defaultBuilding;
        QStringList campusBuildingCodes;
        QStringList freeScanLevels; ///< lowest first
        QString defaultFreeLevel;
        /// Optional: told of the walk controller each screen makes, once (the demo's camera
        /// follows its walks).
        std::function<void(ContributeController &)> controllerMade;
    };

    static constexpr const char *kConsent = "qvn.contribute.consent";
    static constexpr const char *kMinutes = "qvn.contribute.minutes";
    static constexpr const char *kAr = "qvn.contribute.ar";
    static constexpr const char *kLidar = "qvn.contribute.lidar";
    static constexpr const char *kFreeLevel = "qvn.contribute.freeLevel";

    /// The services every later screen uses (copied); null removes them.
    static void install(const Services *services);

    explicit ContributeScreen(QObject *parent = nullptr);
    ~ContributeScreen() override;

    [[nodiscard]] bool ready() const { return m_controller != nullptr; }
    [[nodiscard]] ContributeController *controller() const { return m_controller.get(); }
    [[nodiscard]] Clock *clock() const { return m_s.clock; }
    /// The haptics the walk screens play; may be null.
    [[nodiscard]] Feedback *feedback() const { return m_s.feedback; }
    [[nodiscard]] QString building() const { return m_s.defaultBuilding; }
    /// The level a free scan shows while the controller names none.
    [[nodiscard]] QString defaultFreeLevel() const { return m_s.defaultFreeLevel; }

    /// What the opener hands in (both optional); used from the next appearance on. A holder
    /// given as `environment` replaces it at every appearance.
    void setEnvironment(ContributeEnvironment environment) { m_env = std::move(environment); }
    [[nodiscard]] ContributeEnvironmentHolder *environmentHolder() const { return m_holder; }
    void setEnvironmentHolder(ContributeEnvironmentHolder *holder);
    /// The interface the beacon hunt gets: the opener's, else the shared one, else a
    /// standalone client.
    [[nodiscard]] std::shared_ptr<ContributeAPI> huntAPI() const;
    [[nodiscard]] const ContributeEnvironment::PositionSource &huntPositionSource() const
    {
        return m_env.position;
    }

    [[nodiscard]] bool consent() const { return m_consent; }
    void setConsent(bool consent);
    [[nodiscard]] int minutes() const { return m_minutes; }
    void setMinutes(int minutes);
    [[nodiscard]] bool arEnabled() const { return m_arEnabled; }
    void setArEnabled(bool on);
    [[nodiscard]] bool lidarEnabled() const { return m_lidarEnabled; }
    void setLidarEnabled(bool on);
    [[nodiscard]] QString freeLevel() const { return m_freeLevel; }
    void setFreeLevel(const QString &level);
    [[nodiscard]] QVariantList freeLevels() const;
    [[nodiscard]] QString freeScanButtonTitle() const;
    [[nodiscard]] bool hasAppModel() const { return m_s.app != nullptr; }
    [[nodiscard]] bool stepFree() const;
    void setStepFree(bool on);
    [[nodiscard]] bool worldTracking() const { return m_worldTracking; }
    [[nodiscard]] bool lidarShown() const { return m_worldTracking && m_sceneDepth && m_arEnabled; }
    [[nodiscard]] bool showMission() const { return m_showMission; }
    [[nodiscard]] bool showFree() const { return m_showFree; }
    [[nodiscard]] bool requesting() const { return m_requesting; }
    [[nodiscard]] bool canStart() const { return m_consent && !m_requesting; }
    [[nodiscard]] qint64 pendingChunks() const { return m_pendingChunks; }
    [[nodiscard]] QString pendingText() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] bool locationOk() const;
    [[nodiscard]] QString locationText() const;
    [[nodiscard]] bool bluetoothOk() const;
    [[nodiscard]] QString bluetoothText() const;
    [[nodiscard]] bool beaconsOk() const;
    [[nodiscard]] QString beaconsText() const;
    [[nodiscard]] QString sensorActionTitle() const;
    [[nodiscard]] QString bluetoothActionTitle() const;
    [[nodiscard]] bool recorderRunning() const;
    [[nodiscard]] const std::vector<LeaderboardEntry> &leaderboard() const { return m_leaderboard; }
    [[nodiscard]] QVariantList leaderboardRows() const;
    [[nodiscard]] QString summaryLine() const;
    [[nodiscard]] QString firstTileLabel() const;
    /// The time tile's text now, from the controller's `startedAt`.
    [[nodiscard]] Q_INVOKABLE QString elapsedText() const;

    /// The screen came on screen.
    Q_INVOKABLE void appear() { detach(prepare(), "prepare the contribution screen"); }
    QCoro::Task<> prepare();
    /// The screen went away.
    Q_INVOKABLE void disappear();
    /// "Find a walk near me" and the error's retry.
    Q_INVOKABLE void planWalk() { detach(startGuidedWalk(), "plan a guided walk"); }
    QCoro::Task<> startGuidedWalk();
    Q_INVOKABLE void startFreeScan();
    /// The walk screens' close actions.
    Q_INVOKABLE void closeMission();
    Q_INVOKABLE void closeFreeScan();
    QCoro::Task<> refreshPendingChunks();
    /// The sensor check's button.
    Q_INVOKABLE void sensorAction();
    /// The Bluetooth row's button: the system settings, while the radio is off.
    Q_INVOKABLE void bluetoothAction();
    /// The summary's buttons: another walk (or free scan) on the same floor, and done.
    Q_INVOKABLE void another();
    Q_INVOKABLE void done();

signals:
    void environmentChanged();
    void consentChanged();
    void minutesChanged();
    void arEnabledChanged();
    void lidarEnabledChanged();
    void freeLevelChanged();
    void stepFreeChanged();
    void showMissionChanged();
    void showFreeChanged();
    void requestingChanged();
    void canStartChanged();
    void pendingChunksChanged();
    void errorMessageChanged();
    void sensorsChanged();
    void leaderboardChanged();
    void summaryChanged();
    /// `prepare()` ended (tests wait for it).
    void prepared();

private:
    void applySettings();
    /// The held environment's interface and position source to the controller.
    void applyEnvironment();
    void startSensorCheck();
    void setShowMission(bool show);
    void setShowFree(bool show);
    void setRequesting(bool requesting);
    void setPendingChunks(qint64 count);
    void setLeaderboard(std::vector<LeaderboardEntry> entries);
    void controllerChanged();
    [[nodiscard]] std::shared_ptr<ContributeAPI> standaloneAPI() const;

    Services m_s;
    ContributeEnvironment m_env;
    QPointer<ContributeEnvironmentHolder> m_holder;
    bool m_appeared = false;
    std::unique_ptr<ContributeController> m_controller;
    bool m_consent = false;
    int m_minutes = 5;
    bool m_arEnabled = true;
    bool m_lidarEnabled = true;
    QString m_freeLevel;
    bool m_worldTracking = false;
    bool m_sceneDepth = false;
    bool m_showMission = false;
    bool m_showFree = false;
    bool m_requesting = false;
    qint64 m_pendingChunks = 0;
    std::vector<LeaderboardEntry> m_leaderboard;
    QString m_errorMessage;
    QString m_sensorsKey; ///< the rows as last announced, to notify only on change
};

} // namespace qvn
