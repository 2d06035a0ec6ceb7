// SPDX-License-Identifier: MIT
#include "contribute/screens/contributescreen.h"

#include "contribute/api/sharedcontributeapi.h"
#include "contribute/api/urlsessioncontributeapi.h"
#include "contribute/screens/contributetexts.h"
#include "contribute/upload/chunkuploader.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "platform/ar/arsession.h"
#include "platform/clock/clock.h"
#include "platform/systemsettings/systemsettings.h"
#include "positioning/service/sensorrecorder.h"

#include <QVariantMap>

namespace qvn {

namespace {

// Backs the contribute screen: keeps the walk options, starts guided walks and free scans through
// one ContributeController, and turns controller and recorder state into texts for display. The
// services must be installed before a screen is constructed; if a required one is missing, the
// constructor stops before making a controller. Options are saved as soon as they change but reach
// the controller in applySettings, which runs when the screen appears and before it starts a walk.
// Controller and recorder signals meet in controllerChanged, which compares derived texts before
// it signals. Coroutines check after each wait that the screen still exists.
std::optional<ContributeScreen::Services> &installed()
{
    static std::optional<ContributeScreen::Services> services;
    return services;
}

} // namespace

// Null removes the installed services. Screens that already exist keep the copy they took when
// constructed.
void ContributeScreen::install(const Services *services)
{
    installed() = services ? std::optional(*services) : std::nullopt;
}

ContributeScreen::ContributeScreen(QObject *parent)
    : QObject(parent)
{
    // These are the services the screen cannot work without. Others, such as the app model and the
    // system settings, are tested where they are used.
    if (!installed() || !installed()->clock || !installed()->settings || !installed()->makeRecorder
        || !installed()->makeArSession || !installed()->uploader)
        return;
    m_s = *installed();

    ContributeController::Deps deps;
    // The shared API wins over one made here. The fallback reads its address and headers from m_s,
    // so the services must be copied before this.
    deps.api = sharedContributeAPI() ? sharedContributeAPI() : standaloneAPI();
    deps.makeRecorder = m_s.makeRecorder;
    deps.makeArSession = m_s.makeArSession;
    deps.recognizer = m_s.recognizer;
    deps.uploader = m_s.uploader;
    deps.feedback = m_s.feedback;
    deps.clock = m_s.clock;
    deps.settings = m_s.settings;
    deps.defaultBuilding = m_s.defaultBuilding;
    deps.campusBuildingCodes = m_s.campusBuildingCodes;
    m_controller = std::make_unique<ContributeController>(std::move(deps));
    // The hook sees the controller before its AR abilities are read and before any signal is
    // connected; the controllerChanged call at the end picks up the state it leaves.
    if (m_s.controllerMade)
        m_s.controllerMade(*m_controller);
    m_worldTracking = m_controller->arSession().isWorldTrackingSupported();
    m_sceneDepth = m_controller->arSession().supportsSceneDepth();

    const AppSettings &settings = *m_s.settings;
    // The second arguments apply until the user has chosen: no consent, 5 minutes, camera and
    // lidar on. Consent must start as false because it gates the sensor check and both kinds of
    // walk.
    m_consent = settings.value(QLatin1String(kConsent), false).toBool();
    m_minutes = settings.value(QLatin1String(kMinutes), 5).toInt();
    m_arEnabled = settings.value(QLatin1String(kAr), true).toBool();
    m_lidarEnabled = settings.value(QLatin1String(kLidar), true).toBool();
    m_freeLevel = settings.value(QLatin1String(kFreeLevel), m_s.defaultFreeLevel).toString();

    ContributeController *c = m_controller.get();
    connect(c, &ContributeController::changed, this, &ContributeScreen::controllerChanged);
    connect(c, &ContributeController::phaseChanged, this, &ContributeScreen::controllerChanged);
    connect(c, &ContributeController::messageChanged, this, &ContributeScreen::controllerChanged);
    connect(c, &ContributeController::leaderboardChanged, this,
        [this] { setLeaderboard(m_controller->leaderboard()); });
    // The signals can share one loop because their member pointers have the same type; each is
    // forwarded straight to summaryChanged.
    for (auto signal : { &ContributeController::summaryChanged, &ContributeController::summaryNoteChanged,
             &ContributeController::freeLevelIdChanged, &ContributeController::tappedCountChanged })
        connect(c, signal, this, &ContributeScreen::summaryChanged);
    // The sensor check follows the recorder live, permission and radio changes included.
    SensorRecorder *recorder = &c->recorder();
    for (auto signal : { &SensorRecorder::authStatusChanged, &SensorRecorder::preciseLocationChanged,
             &SensorRecorder::bluetoothOnChanged, &SensorRecorder::statsChanged,
             &SensorRecorder::isRunningChanged })
        connect(recorder, signal, this, &ContributeScreen::controllerChanged);
    // The step-free choice lives in the app's settings and can change elsewhere, so its signal is
    // passed on instead of being sent by the setter.
    if (m_s.app)
        connect(
            &m_s.app->settings(), &AppSettings::stepFreeChanged, this, &ContributeScreen::stepFreeChanged);
    // Fills the cached message and sensor key, so later signals are compared with the real
    // starting state.
    controllerChanged();
}

ContributeScreen::~ContributeScreen() = default;

// The header function is copied into the lambda, so the API does not depend on this screen staying
// alive. Without a function it sends an empty set of headers.
std::shared_ptr<ContributeAPI> ContributeScreen::standaloneAPI() const
{
    auto headers = m_s.fallbackHeaders;
    return std::make_shared<URLSessionContributeAPI>(
        m_s.baseURL, [headers] { return headers ? headers() : ContributeAPI::Headers {}; });
}

// Prefers the opener's API, then the shared one. The last resort makes a new instance on each
// call.
std::shared_ptr<ContributeAPI> ContributeScreen::huntAPI() const
{
    if (m_env.api)
        return m_env.api;
    if (auto shared = sharedContributeAPI())
        return shared;
    return standaloneAPI();
}

// Once the screen has appeared, a new holder is only remembered, and its environment takes effect
// at the next prepare. Removing the holder leaves the last environment in use.
void ContributeScreen::setEnvironmentHolder(ContributeEnvironmentHolder *holder)
{
    if (m_holder == holder)
        return;
    m_holder = holder;
    // Before the first appearance the opener's environment serves at once: the cards that ask
    // the server as they are made (the floor coverage) must not go to another server first.
    if (!m_appeared && ready())
        applyEnvironment();
    emit environmentChanged();
}

void ContributeScreen::applyEnvironment()
{
    if (m_holder)
        m_env = m_holder->environment();
    // An environment without an API leaves the controller with the one it has.
    if (m_env.api)
        m_controller->setAPI(m_env.api);
    // Set even when the environment has no position, so the source of an earlier environment does
    // not linger.
    m_controller->setPositionSource(m_env.position);
}

// ---- the walk options ----

void ContributeScreen::setConsent(bool consent)
{
    if (!ready() || m_consent == consent)
        return;
    m_consent = consent;
    m_s.settings->setValue(QLatin1String(kConsent), consent);
    emit consentChanged();
    // Both ways of starting a walk refuse without consent, so the start state has to be read
    // again.
    emit canStartChanged();
    // Turning consent off leaves a running check alone: it ends when the screen goes away.
    if (consent)
        startSensorCheck();
}

// Saves the choice but does not touch the controller, which learns the new length when
// applySettings next runs.
void ContributeScreen::setMinutes(int minutes)
{
    if (!ready() || m_minutes == minutes)
        return;
    m_minutes = minutes;
    m_s.settings->setValue(QLatin1String(kMinutes), minutes);
    emit minutesChanged();
}

void ContributeScreen::setArEnabled(bool on)
{
    if (!ready() || m_arEnabled == on)
        return;
    m_arEnabled = on;
    m_s.settings->setValue(QLatin1String(kAr), on);
    emit arEnabledChanged();
}

void ContributeScreen::setLidarEnabled(bool on)
{
    if (!ready() || m_lidarEnabled == on)
        return;
    m_lidarEnabled = on;
    m_s.settings->setValue(QLatin1String(kLidar), on);
    emit lidarEnabledChanged();
}

void ContributeScreen::setFreeLevel(const QString &level)
{
    if (!ready() || m_freeLevel == level)
        return;
    m_freeLevel = level;
    m_s.settings->setValue(QLatin1String(kFreeLevel), level);
    emit freeLevelChanged();
}

QVariantList ContributeScreen::freeLevels() const
{
    QVariantList list;
    for (const QString &level : m_s.freeScanLevels) {
        list.append(QVariantMap { { QStringLiteral("id"), level },
            { QStringLiteral("label"), contributetexts::freeScanFloorLabel(m_s.defaultBuilding, level) } });
    }
    return list;
}

QString ContributeScreen::freeScanButtonTitle() const
{
    return contributetexts::freeScanButtonTitle(m_s.defaultBuilding, m_freeLevel);
}

bool ContributeScreen::stepFree() const
{
    return m_s.app && m_s.app->settings().stepFree();
}

void ContributeScreen::setStepFree(bool on)
{
    // Sends no signal itself: stepFreeChanged arrives through the connection to the app's
    // settings. Without an app model the call does nothing and stepFree stays false.
    if (m_s.app)
        m_s.app->settings().setStepFree(on);
}

// Copies the options into the controller, which must exist. With the camera wished but no world
// tracking, the controller gets false while the saved choice stays true.
void ContributeScreen::applySettings()
{
    m_controller->setMinutes(m_minutes);
    // Without world tracking the camera cannot help, whatever the user keeps wished.
    m_controller->setArEnabled(m_arEnabled && m_worldTracking);
    m_controller->setLidarEnabled(m_lidarEnabled);
    m_controller->setStepFree(stepFree());
}

// May be called repeatedly: consent, appearance and the start of a walk all come here. Permissions
// are requested each time, but a running recorder is left as it is.
void ContributeScreen::startSensorCheck()
{
    SensorRecorder &recorder = m_controller->recorder();
    recorder.requestPermissions();
    if (!recorder.isRunning())
        recorder.start(false);
}

// ---- appearance ----

QCoro::Task<> ContributeScreen::prepare()
{
    if (!ready())
        co_return;
    // The screen can be destroyed while the coroutine waits, so this pointer is tested before
    // members are touched again.
    QPointer<ContributeScreen> self(this);
    m_appeared = true;
    // Must come before the leaderboard request, which goes to whichever API the controller holds
    // by then.
    applyEnvironment();
    applySettings();
    if (m_consent)
        startSensorCheck();

    const qint64 pending = co_await m_s.uploader->status();
    if (!self)
        co_return;
    setPendingChunks(pending);

    // This copy keeps the API alive during the request, even if the screen goes away or the
    // controller is given another one.
    const std::shared_ptr<ContributeAPI> api = m_controller->api();
    try {
        auto entries = co_await api->leaderboard();
        if (!self)
            co_return;
        setLeaderboard(std::move(entries));
    } catch (const std::exception &) {
        // A leaderboard is a nicety: without one the list stays as it was.
    }
    // A failed request also ends up here without its own check, so the screen is tested once more.
    if (self)
        emit prepared();
}

void ContributeScreen::disappear()
{
    // With the mission or free scan view open, the walk still needs the recorder, so only this
    // screen's own sensor check may be stopped.
    if (!ready() || m_showMission || m_showFree)
        return;
    if (m_controller->phase() == ContributeController::Phase::recording)
        return;
    if (m_controller->recorder().isRunning())
        m_controller->recorder().stop();
}

// ---- starting walks ----

QCoro::Task<> ContributeScreen::startGuidedWalk()
{
    // The requesting flag turns away a second tap while the first plan is still being made.
    if (!ready() || !m_consent || m_requesting)
        co_return;
    QPointer<ContributeScreen> self(this);
    setRequesting(true);
    applySettings();
    startSensorCheck();
    co_await m_controller->planWalk();
    if (!self)
        co_return;
    // The outcome is read from the controller's phase. On any other phase the mission view stays
    // closed, and errorMessage shows the controller's message if the phase is idle.
    if (m_controller->phase() == ContributeController::Phase::ready)
        setShowMission(true);
    setRequesting(false);
}

void ContributeScreen::startFreeScan()
{
    if (!ready() || !m_consent)
        return;
    const auto phase = m_controller->phase();
    // A free scan begins only from rest, so the reset below cannot throw away a walk that is
    // planned or being recorded.
    if (phase != ContributeController::Phase::idle && phase != ContributeController::Phase::finished)
        return;
    applySettings();
    startSensorCheck();
    m_controller->reset();
    m_controller->startFreeScan(m_freeLevel);
    // The view opens only if recording really began; a refused start leaves the user on this
    // screen.
    if (m_controller->phase() == ContributeController::Phase::recording)
        setShowFree(true);
}

void ContributeScreen::closeMission()
{
    setShowMission(false);
    // Runs detached so that closing does not wait for the uploader. The walk may have changed how
    // many parts are pending.
    detach(refreshPendingChunks(), "count the pending parts");
}

void ContributeScreen::closeFreeScan()
{
    setShowFree(false);
    detach(refreshPendingChunks(), "count the pending parts");
}

QCoro::Task<> ContributeScreen::refreshPendingChunks()
{
    if (!ready())
        co_return;
    QPointer<ContributeScreen> self(this);
    const qint64 pending = co_await m_s.uploader->status();
    if (self)
        setPendingChunks(pending);
}

void ContributeScreen::sensorAction()
{
    if (!ready())
        return;
    const SensorRecorder &recorder = m_controller->recorder();
    // Takes the same decision from the same two values as sensorActionTitle, so the button does
    // what its title says.
    switch (contributetexts::sensorAction(int(recorder.authStatus()), recorder.preciseLocation())) {
    case contributetexts::SensorAction::allowPreciseLocation:
        m_controller->recorder().requestPreciseLocation();
        break;
    case contributetexts::SensorAction::openSettings:
        if (m_s.systemSettings)
            m_s.systemSettings->openAppSettings();
        break;
    case contributetexts::SensorAction::none:
        break;
    }
}

void ContributeScreen::bluetoothAction()
{
    // An empty title means there is nothing to fix, so the call is ignored.
    if (!bluetoothActionTitle().isEmpty() && m_s.systemSettings)
        m_s.systemSettings->openAppSettings();
}

// Repeats the kind of walk just made: a free scan restarts at once on its level, while a guided
// walk is planned anew on the level of its mission. Without a mission, planWalk gets no level.
void ContributeScreen::another()
{
    if (!ready())
        return;
    if (const auto level = m_controller->freeLevelId()) {
        const QString again = *level;
        m_controller->reset();
        m_controller->startFreeScan(again);
        return;
    }
    std::optional<QString> level;
    // Read before the reset, so the level is kept even if the controller drops its mission.
    if (m_controller->mission())
        level = m_controller->mission()->levelId;
    m_controller->reset();
    detach(m_controller->planWalk(level), "plan another walk");
}

void ContributeScreen::done()
{
    if (ready())
        m_controller->reset();
}

// ---- observed state ----

void ContributeScreen::controllerChanged()
{
    // Many signals lead here, often with nothing new to show. Comparing with the cached text keeps
    // QML from reading the same message again.
    const QString message = errorMessage();
    if (m_errorMessage != message) {
        m_errorMessage = message;
        emit errorMessageChanged();
    }
    // Joins what the sensor rows show into one string, so a change in any part is found by one
    // comparison. A new scan that leaves the beacon text the same gives the same key and no
    // signal; the recorder stopping turns the final 1 into 0 and sends one.
    const QString key = locationText() + u'|' + bluetoothText() + u'|' + beaconsText() + u'|'
        + sensorActionTitle() + u'|' + bluetoothActionTitle() + u'|' + QString::number(recorderRunning());
    if (m_sensorsKey != key) {
        m_sensorsKey = key;
        emit sensorsChanged();
    }
}

QString ContributeScreen::errorMessage() const
{
    // Messages are shown only while idle; in other phases this text is empty even if the
    // controller holds one.
    if (!ready() || m_controller->phase() != ContributeController::Phase::idle)
        return {};
    return m_controller->message().value_or(QString());
}

bool ContributeScreen::locationOk() const
{
    return ready()
        && contributetexts::locationRow(
            int(m_controller->recorder().authStatus()), m_controller->recorder().preciseLocation())
               .ok;
}

QString ContributeScreen::locationText() const
{
    if (!ready())
        return {};
    return contributetexts::locationRow(
        int(m_controller->recorder().authStatus()), m_controller->recorder().preciseLocation())
        .text;
}

bool ContributeScreen::bluetoothOk() const
{
    return ready() && contributetexts::bluetoothRow(m_controller->recorder().bluetoothOn()).ok;
}

QString ContributeScreen::bluetoothText() const
{
    return ready() ? contributetexts::bluetoothRow(m_controller->recorder().bluetoothOn()).text : QString();
}

bool ContributeScreen::beaconsOk() const
{
    return ready() && contributetexts::beaconRow(m_controller->recorder().stats().beaconsInLastScan).ok;
}

QString ContributeScreen::beaconsText() const
{
    return ready() ? contributetexts::beaconRow(m_controller->recorder().stats().beaconsInLastScan).text
                   : QString();
}

QString ContributeScreen::sensorActionTitle() const
{
    if (!ready())
        return {};
    const SensorRecorder &recorder = m_controller->recorder();
    return contributetexts::sensorActionTitle(
        contributetexts::sensorAction(int(recorder.authStatus()), recorder.preciseLocation()));
}

QString ContributeScreen::bluetoothActionTitle() const
{
    return ready() ? contributetexts::bluetoothActionTitle(m_controller->recorder().bluetoothOn())
                   : QString();
}

bool ContributeScreen::recorderRunning() const
{
    return ready() && m_controller->recorder().isRunning();
}

QString ContributeScreen::pendingText() const
{
    return contributetexts::pendingPartsText(m_pendingChunks);
}

QVariantList ContributeScreen::leaderboardRows() const
{
    QVariantList rows;
    // Keeps the order of the list as received; the rank comes from the entry, not from its
    // position.
    for (const LeaderboardEntry &entry : m_leaderboard) {
        rows.append(QVariantMap { { QStringLiteral("identity"), entry.identity() },
            { QStringLiteral("rank"), entry.rank }, { QStringLiteral("name"), entry.name },
            { QStringLiteral("isMe"), entry.isMe },
            { QStringLiteral("coverage"), contributetexts::coverageText(entry.coverageM) },
            { QStringLiteral("walks"), contributetexts::walksText(entry.missions) } });
    }
    return rows;
}

QString ContributeScreen::summaryLine() const
{
    if (!ready())
        return {};
    // A missing note is passed on as an empty string.
    return contributetexts::summaryLine(
        m_controller->summaryHeadline(), m_controller->summaryNote().value_or(QString()));
}

QString ContributeScreen::firstTileLabel() const
{
    if (!ready())
        return contributetexts::firstTileLabel(false, 0);
    return contributetexts::firstTileLabel(
        m_controller->freeLevelId().has_value(), m_controller->tappedCount());
}

QString ContributeScreen::elapsedText() const
{
    if (!ready())
        return {};
    // Measured when called, so the text does not advance until it is asked for again.
    return contributetexts::elapsedText(m_controller->startedAt(), m_s.clock->now());
}

void ContributeScreen::setShowMission(bool show)
{
    if (m_showMission == show)
        return;
    m_showMission = show;
    emit showMissionChanged();
}

void ContributeScreen::setShowFree(bool show)
{
    if (m_showFree == show)
        return;
    m_showFree = show;
    emit showFreeChanged();
}

void ContributeScreen::setRequesting(bool requesting)
{
    if (m_requesting == requesting)
        return;
    m_requesting = requesting;
    emit requestingChanged();
    // A guided walk cannot start while another is being requested, so the start state changes
    // along with this flag.
    emit canStartChanged();
}

void ContributeScreen::setPendingChunks(qint64 count)
{
    if (m_pendingChunks == count)
        return;
    m_pendingChunks = count;
    emit pendingChunksChanged();
}

void ContributeScreen::setLeaderboard(std::vector<LeaderboardEntry> entries)
{
    // The same list can arrive twice, from the controller's signal and from prepare; the second
    // time it is equal and QML does not rebuild its rows.
    if (m_leaderboard == entries)
        return;
    m_leaderboard = std::move(entries);
    emit leaderboardChanged();
}

} // namespace qvn

#include "moc_contributescreen.cpp"
