// SPDX-License-Identifier: MIT
// The controller's state, construction, planning, start, reset and the free scan.
#include "contribute/walk/contributecontroller.h"

#include "contribute/ar/arassisttracker.h"
#include "contribute/upload/chunkuploader.h"
#include "core/appsettings.h"
#include "core/failuretext.h"
#include "platform/ar/arsession.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"
#include "positioning/localframe.h"
#include "positioning/service/sensorrecorder.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>
#include <cmath>

#ifndef QVN_BUILD_NUMBER
// Planning, recording and the free scan move one phase value between idle, loading, ready and
// recording, and the entry points check it before they act. A plan request fills the mission; a
// start turns on the sensors, opens a session with the uploader and restarts the flush loop; taps
// then go both to a session list and to the recorder's buffer. Sensor and camera signals meet in
// one slot that announces the change at once and queues the follow-up checks. The progress getters
// build a fresh input from the current state and hand it to the walkprogress functions, and the
// setters signal only real changes.
#define QVN_BUILD_NUMBER ""
#endif

namespace qvn {

// The tracker is built on references to the AR session and the clock, so both must exist before it
// and outlive it. The uploader starts last, when the signals are already connected.
ContributeController::ContributeController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_recorder(m_deps.makeRecorder())
    , m_arSession(m_deps.makeArSession())
    , m_ar(std::make_unique<ARAssistTracker>(*m_arSession, *m_deps.clock, m_deps.recognizer))
{
    for (const auto signal : { &SensorRecorder::statsChanged, &SensorRecorder::isRunningChanged,
             &SensorRecorder::lastFixChanged, &SensorRecorder::readyChanged })
        connect(m_recorder.get(), signal, this, &ContributeController::sourceChanged);
    for (const auto signal : { &ARAssistTracker::runningChanged, &ARAssistTracker::stateChanged,
             &ARAssistTracker::distanceSinceMarkChanged, &ARAssistTracker::wallLeftChanged,
             &ARAssistTracker::wallRightChanged, &ARAssistTracker::overlayChanged })
        connect(m_ar.get(), signal, this, &ContributeController::sourceChanged);
    // The guarded pointer turns a reading that arrives after the controller's destruction into a
    // no-op.
    m_ar->onPlate = [self = QPointer(this)](const PlateOCR::Reading &reading, double t) {
        if (self)
            self->handlePlate(reading, t);
    };
    detach(startUploader(m_deps.api), "start the chunk uploader");
}

ContributeController::~ContributeController()
{
    // planWalk holds a copy of this token and checks it after its wait, before it touches any
    // member.
    m_alive.cancel();
    m_flushToken.cancel();
    // Cleared first, so that no plate reading reaches the controller while the tracker is being
    // taken down.
    m_ar->onPlate = nullptr;
    // The tracker runs on the session; it goes first.
    m_ar.reset();
}

QString ContributeController::blockReasonRaw(BlockReason reason)
{
    switch (reason) {
    case BlockReason::lockedDoor:
        return QStringLiteral("locked_door");
    case BlockReason::staffOnly:
        return QStringLiteral("badge_only");
    case BlockReason::construction:
        return QStringLiteral("construction");
    case BlockReason::pathMissing:
        return QStringLiteral("no_path");
    case BlockReason::tooCrowded:
        return QStringLiteral("crowded");
    case BlockReason::other:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return QStringLiteral("other");
}

// Tries the reasons against blockReasonRaw, so the texts are written in one place: "badge_only"
// gives staffOnly. An unknown text gives none rather than `other`. A new reason must be added to
// this list too, or its text will not be read back.
std::optional<ContributeController::BlockReason> ContributeController::blockReasonFromRaw(const QString &raw)
{
    for (const BlockReason reason :
        { BlockReason::lockedDoor, BlockReason::staffOnly, BlockReason::construction,
            BlockReason::pathMissing, BlockReason::tooCrowded, BlockReason::other }) {
        if (blockReasonRaw(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

// An empty part becomes "0": version "1.2" without a build number reads "1.2 (0)", and with
// neither it reads "0 (0)".
QString ContributeController::appVersionText()
{
    const QString version = QCoreApplication::applicationVersion();
    const QString build = QStringLiteral(QVN_BUILD_NUMBER);
    return (version.isEmpty() ? QStringLiteral("0") : version) + QStringLiteral(" (")
        + (build.isEmpty() ? QStringLiteral("0") : build) + u')';
}

QCoro::Task<> ContributeController::startUploader(std::shared_ptr<ContributeAPI> api)
{
    // A task of its own, as the uploader may later grow an asynchronous start.
    m_deps.uploader->start(std::move(api));
    co_return;
}

void ContributeController::setAPI(std::shared_ptr<ContributeAPI> api)
{
    // Stored before the move below empties the local pointer. A plan request already under way
    // keeps the API it began with, as planWalk holds its own pointer.
    m_deps.api = api;
    detach(startUploader(std::move(api)), "start the chunk uploader");
}

double ContributeController::now() const
{
    return m_deps.clock->now();
}

double ContributeController::stamp() const
{
    return SensorRecorder::roundTo(now(), 3);
}

bool ContributeController::autoConfirm() const
{
    // Without a settings object the answer is no, the same as the default.
    return m_deps.settings && m_deps.settings->boolValue(QString::fromLatin1(kAutoConfirm), false);
}

void ContributeController::appendTap(nlohmann::json record)
{
    // The copy has to come first: after the move below, the record would be empty here.
    m_taps.push_back(record);
    m_recorder->buffer().append("taps", std::move(record));
}

// Every source signal emits changed(), but the checks run once per batch: three signals before the
// event loop turns give three changed() and one sensorsChanged(). Queuing also keeps the checks
// out of the recorder's and tracker's own signal calls.
void ContributeController::sourceChanged()
{
    emit changed();
    if (m_checksQueued)
        return;
    m_checksQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the checks, so that a signal they cause queues another pass instead
            // of being swallowed.
            m_checksQueued = false;
            sensorsChanged();
        },
        Qt::QueuedConnection);
}

void ContributeController::sensorsChanged()
{
    commitPendingAnchor();
    checkARAutoTap();
    checkApproachHaptic();
}

// ---- planning ----

QCoro::Task<> ContributeController::planWalk(std::optional<QString> level)
{
    // Loading and recording are refused, so a second request cannot overlap the first and a
    // running walk keeps its mission.
    if (m_phase != Phase::idle && m_phase != Phase::ready && m_phase != Phase::finished)
        co_return;
    ++m_generation;
    setPhase(Phase::loading);
    setMessage(std::nullopt);
    m_recorder->requestPermissions();

    ContributeAPI::PlanRequest request;
    std::optional<PositionSnapshot> snapshot
        = m_deps.positionSource ? m_deps.positionSource() : std::optional<PositionSnapshot>();
    // A level passed in wins over the floor choice, and the choice "auto" counts as none.
    const std::optional<QString> chosen
        = level ? level : (m_floorChoice == u"auto" ? std::nullopt : std::optional(m_floorChoice));
    if (chosen) {
        // A position on another floor would contradict the chosen level, so it is left out of the
        // request.
        if (snapshot && snapshot->levelId != *chosen)
            snapshot.reset();
    } else if (const auto fix = m_recorder->lastFix()) {
        // The fix is used only when no floor is chosen; the snapshot, if there is one, is sent
        // along with it.
        request.latLon = std::pair(std::get<0>(*fix), std::get<1>(*fix));
    }
    request.levelOverride = chosen;
    request.position = snapshot;
    request.minutes = m_minutes;
    request.ar = m_arEnabled;
    request.stepFree = m_stepFree;
    // The target floor belongs to the picker's choice and is dropped when the caller names a
    // level.
    request.toLevel = level ? std::nullopt : m_floorTo;

    // The controller may be destroyed while the request is out. These locals live in the
    // coroutine's frame, so they can still be read after the wait when `this` cannot.
    QPointer self(this);
    const CancelToken alive = m_alive;
    const std::shared_ptr<ContributeAPI> api = m_deps.api;
    ContributeAPI::Plan plan;
    try {
        plan = co_await api->planMission(request);
    } catch (const std::exception &error) {
        // Must come before any member access, here and after the successful path.
        if (alive.isCancelled() || !self)
            co_return;
        setMessage(failureText(error, QStringLiteral("Couldn't plan a walk. Try again in a moment.")));
        setPhase(Phase::idle);
        co_return;
    }
    if (alive.isCancelled() || !self)
        co_return;
    // An answer without a mission is a normal outcome: its message, or a default one, is shown and
    // the phase returns to idle.
    if (!plan.mission) {
        setMessage(plan.message.value_or(QStringLiteral("No walk available right now.")));
        setPhase(Phase::idle);
        co_return;
    }
    setMission(plan.mission);
    setNextIndex(0);
    // Set last, so that a listener to the phase finds the mission and index already in place.
    setPhase(Phase::ready);
}

// ---- start ----

void ContributeController::startRecording()
{
    m_deps.feedback->setIdleTimerDisabled(true);
    m_recorder->requestPermissions();
    // Comes before the camera tracker, which writes into this recorder's buffer. The tracker is
    // optional: without world tracking the walk is recorded from the other sensors alone.
    m_recorder->start(true);
    if (m_arEnabled && m_arSession->isWorldTrackingSupported())
        m_ar->start(m_recorder->buffer(), m_lidarEnabled, false);
    setStartedAt(now());
    // The start time is already set when listeners hear of the new phase.
    setPhase(Phase::recording);
}

void ContributeController::startWalk()
{
    // A start needs a planned mission; this check is also what makes the dereference below valid.
    if (!m_mission || m_phase != Phase::ready)
        return;
    ++m_generation;
    setTappedCount(0);
    setSkippedCount(0);
    setReportsCount(0);
    setSummary(std::nullopt);
    setSummaryNote(std::nullopt);
    // Must run before beginSession, whose metadata records whether the camera is running and whose
    // first anchor reads the recorder's distance.
    startRecording();
    beginSession(*m_mission);
    restartFlushLoop();
}

QJsonObject ContributeController::baseMeta(const QString &kind, const QString &level) const
{
    // Asks the tracker, not the setting, so the metadata tells what is running at this moment.
    // With AR enabled on a device without world tracking, `arkit` is false and `carry` is "hand".
    const bool camera = m_ar->running();
    return QJsonObject { { QStringLiteral("kind"), kind }, { QStringLiteral("level"), level },
        { QStringLiteral("level_id"), level },
        { QStringLiteral("carry"), camera ? QStringLiteral("hand-tilted") : QStringLiteral("hand") },
        { QStringLiteral("app"), QStringLiteral("Quorvane") },
        { QStringLiteral("app_version"), appVersionText() },
        { QStringLiteral("model"), SensorRecorder::modelIdentifier() },
        { QStringLiteral("os"), QSysInfo::productType() + u' ' + QSysInfo::productVersion() },
        { QStringLiteral("arkit"), camera },
        { QStringLiteral("lidar"), camera && m_lidarEnabled && m_arSession->supportsSceneDepth() } };
}

void ContributeController::openUpload(const QString &sessionId, const std::optional<QString> &missionId,
    const QString &levelId, const QJsonObject &meta)
{
    const QByteArray bytes = QJsonDocument(meta).toJson(QJsonDocument::Compact);
    // The buffer and the uploader get the same metadata, serialized once. The last argument makes
    // a parse error yield a discarded value instead of an exception.
    m_recorder->buffer().set("meta", nlohmann::json::parse(bytes.toStdString(), nullptr, false));
    m_deps.uploader->begin(sessionId, missionId, levelId, bytes);
}

void ContributeController::beginSession(const ContributeMission &mission)
{
    // The session state below is renewed before the upload opens, so nothing from the previous
    // walk is counted in this one.
    m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_seq = 0;
    m_taps = nlohmann::json::array();
    m_hapticFiredFor = -1;
    // Ties route position 0 to the recorder's distance reading at this moment; distanceSinceAnchor
    // later passes that reading on as its base.
    m_anchors = { Anchor { 0, m_recorder->stats().distanceM, Anchor::Kind::start, now() } };
    m_ar->resetMark();
    // Reset together with the tracker's mark, since the two are handed over side by side as the
    // camera's distance.
    m_arDistanceOffset = 0;
    m_ocrLogged.clear();
    setNextIndex(0);

    QJsonObject meta = baseMeta(QStringLiteral("walk"), mission.levelId);
    meta.insert(QStringLiteral("mission_id"), mission.id);
    meta.insert(QStringLiteral("minutes"), m_minutes);
    meta.insert(QStringLiteral("step_free"), m_stepFree);
    meta.insert(QStringLiteral("ar_view"), m_arViewOn);
    // The uploader learns of the session before the first event or checkpoint is logged for it.
    openUpload(*m_sessionId, mission.id, mission.levelId, meta);
    m_recorder->event(QStringLiteral("mission_start"), mission.id);

    // A first checkpoint within 3 of the route's start is confirmed at once: at 2.4 the walker is
    // taken to be there, at 3.0 guidance is logged instead. The empty check protects front().
    if (!mission.checkpointS.empty() && mission.checkpointS.front() < 3)
        confirmCheckpoint();
    else
        logGuidance();
    emit changed();
}

void ContributeController::reset()
{
    // Runs while the mission, session id and anchors are still set; they are cleared only below.
    // The summary and the counters are left alone here, and the next start clears them.
    if (m_phase == Phase::recording)
        finish(QStringLiteral("aborted"));
    setMission(std::nullopt);
    setFreeLevelId(std::nullopt);
    setFreeTaps({});
    m_sessionId.reset();
    setPhase(Phase::idle);
    setNextIndex(0);
    setStartedAt(std::nullopt);
    setMessage(std::nullopt);
    m_anchors.clear();
    emit changed();
}

// ---- free scan ----

void ContributeController::startFreeScan(const QString &levelId)
{
    // Unlike startWalk this refuses the ready phase, so a planned walk has to be reset before a
    // free scan can begin.
    if (m_phase != Phase::idle && m_phase != Phase::finished)
        return;
    ++m_generation;
    // Without a mission the progress input carries a null pointer, and the free level is what
    // marks the recording as a free scan for the tap methods.
    setMission(std::nullopt);
    setFreeLevelId(levelId);
    setFreeTaps({});
    setTappedCount(0);
    setSkippedCount(0);
    setReportsCount(0);
    setSummary(std::nullopt);
    setSummaryNote(std::nullopt);
    setMessage(std::nullopt);
    setLastTapAt(std::nullopt);
    // Before baseMeta for the same reason as in startWalk: the metadata reads the tracker's
    // running state.
    startRecording();

    m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_seq = 0;
    m_taps = nlohmann::json::array();
    // A free scan has no route and so no starting anchor; the getters cope with the empty list.
    m_anchors.clear();
    QJsonObject meta = baseMeta(QStringLiteral("free"), levelId);
    // Overrides nothing from baseMeta, which leaves this key to its callers.
    meta.insert(QStringLiteral("ar_view"), false);
    openUpload(*m_sessionId, std::nullopt, levelId, meta);
    m_recorder->event(QStringLiteral("free_start"), levelId);
    restartFlushLoop();
}

void ContributeController::tapFreePosition(double lon, double lat)
{
    if (m_phase != Phase::recording || !m_freeLevelId)
        return;
    const LocalFrame frame = LocalFrame::campusDefault();
    // Flat-earth metres from the frame's origin: a degree of longitude shrinks with the cosine of
    // the latitude, a degree of latitude does not. A tap 0.0001 degrees north of the origin gives
    // y = 11.0574.
    const double x = (lon - frame.originLon) * std::cos(frame.originLat * M_PI / 180) * 111320;
    const double y = (lat - frame.originLat) * 110574;
    // The -1 stands where no checkpoint index applies. The record gets rounded coordinates, while
    // the list below keeps the full values.
    appendTap(nlohmann::json::array({ stamp(), -1, "here", m_freeLevelId->toStdString(),
        SensorRecorder::roundTo(x, 2), SensorRecorder::roundTo(y, 2) }));
    // Changed as a copy and handed to the setter, which compares old with new; editing the member
    // directly would send no signal.
    std::vector<RoutePoint> taps = m_freeTaps;
    taps.push_back({ x, y });
    setFreeTaps(std::move(taps));
    setTappedCount(m_tappedCount + 1);
    setLastTapAt(now());
    m_deps.feedback->notify(NotificationType::Success);
}

void ContributeController::undoFreeTap()
{
    if (m_phase != Phase::recording || !m_freeLevelId || m_freeTaps.empty())
        return;
    // The undo is logged as a record of its own and the earlier tap stays in the log. After three
    // taps and one undo the log holds four records, the visible list two taps.
    appendTap(nlohmann::json::array({ stamp(), -1, "undo" }));
    std::vector<RoutePoint> taps = m_freeTaps;
    taps.pop_back();
    setFreeTaps(std::move(taps));
    setTappedCount(std::max<qint64>(0, m_tappedCount - 1));
    m_deps.feedback->impact(ImpactStyle::Light);
}

// ---- walk progress ----

bool ContributeController::cameraTracks() const
{
    // Running is not enough: the tracker must also report the state "normal" before its distance
    // is used.
    return m_ar->running() && m_ar->state() == u"normal";
}

double ContributeController::distanceSinceAnchor() const
{
    // Both measures are passed on, the camera's and the recorder's, with the flag that says
    // whether the camera can be relied on. With no anchor the recorder's base is none rather than
    // 0.
    return walkprogress::distanceSinceAnchor(cameraTracks(), m_arDistanceOffset, m_ar->distanceSinceMark(),
        m_recorder->stats().distanceM,
        m_anchors.empty() ? std::nullopt : std::optional(m_anchors.back().walked));
}

bool ContributeController::canMeasureDistance() const
{
    // Either source will do, so a device that has counted no steps can still measure by camera.
    return m_recorder->stats().steps > 0 || cameraTracks();
}

WalkProgressInput ContributeController::progressInput() const
{
    WalkProgressInput in;
    // Points into m_mission, so the input is good only until the mission is replaced; it is built
    // anew for each call and not stored.
    in.mission = m_mission ? &*m_mission : nullptr;
    in.nextIndex = m_nextIndex;
    in.lastAnchorS = m_anchors.empty() ? 0.0 : m_anchors.back().s;
    in.distanceSinceAnchor = distanceSinceAnchor();
    in.canMeasureDistance = canMeasureDistance();
    in.recording = m_phase == Phase::recording;
    return in;
}

const ContributeCheckpoint *ContributeController::currentCheckpoint() const
{
    return walkprogress::currentCheckpoint(progressInput());
}

const ContributeCheckpoint *ContributeController::previousCheckpoint() const
{
    return walkprogress::previousCheckpoint(progressInput());
}

bool ContributeController::onMissionLevel() const
{
    return walkprogress::onMissionLevel(progressInput());
}

double ContributeController::nextCheckpointS() const
{
    return walkprogress::nextCheckpointS(progressInput());
}

RoutePoint ContributeController::positionEstimate() const
{
    return walkprogress::positionEstimate(progressInput());
}

std::vector<RoutePoint> ContributeController::pathToNext() const
{
    return walkprogress::pathToNext(progressInput());
}

double ContributeController::remainingRouteM() const
{
    return walkprogress::remainingRouteM(progressInput());
}

bool ContributeController::suggestsArrival() const
{
    return walkprogress::suggestsArrival(progressInput());
}

bool ContributeController::seemsLost() const
{
    return walkprogress::seemsLost(progressInput());
}

QVariantMap ContributeController::currentCheckpointValue() const
{
    const ContributeCheckpoint *stop = currentCheckpoint();
    if (!stop)
        return {};
    // A checkpoint without a level of its own lies on the mission's level. A stop exists only with
    // a mission, so the dereference holds.
    return { { QStringLiteral("i"), stop->i }, { QStringLiteral("x"), stop->x },
        { QStringLiteral("y"), stop->y }, { QStringLiteral("label"), stop->label },
        { QStringLiteral("instruction"), stop->instruction },
        { QStringLiteral("levelId"), stop->levelId.value_or(m_mission->levelId) } };
}

QPointF ContributeController::positionEstimateValue() const
{
    const RoutePoint p = positionEstimate();
    return { p.x, p.y };
}

QVariantList ContributeController::pathToNextValue() const
{
    QVariantList out;
    for (const RoutePoint &p : pathToNext())
        out.append(QPointF(p.x, p.y));
    return out;
}

QVariantList ContributeController::freeTapsValue() const
{
    QVariantList out;
    for (const RoutePoint &p : m_freeTaps)
        out.append(QPointF(p.x, p.y));
    return out;
}

int ContributeController::alignmentAnchors() const
{
    const auto fit = alignment();
    // 0 when there is no alignment yet.
    return fit ? fit->anchors : 0;
}

QVariant ContributeController::arMapPositionValue() const
{
    const auto p = arMapPosition();
    // An invalid QVariant means no position, which a caller can tell apart from the point (0, 0).
    return p ? QVariant(QPointF(p->x, p->y)) : QVariant();
}

// ---- setters ----

template <typename T> static bool assign(T &field, const T &value)
{
    // An equal value is not written and sends no signal, which keeps two-way bindings from
    // looping. Doubles are compared exactly.
    if (field == value)
        return false;
    field = value;
    return true;
}

void ContributeController::setPhase(Phase phase)
{
    // Phase, mission and next index feed the values computed above, so their setters also emit the
    // general changed(); the others send only their own signal.
    if (assign(m_phase, phase)) {
        emit phaseChanged();
        emit changed();
    }
}

void ContributeController::setMission(const std::optional<ContributeMission> &mission)
{
    if (assign(m_mission, mission)) {
        emit missionChanged();
        emit changed();
    }
}

void ContributeController::setNextIndex(qint64 index)
{
    if (assign(m_nextIndex, index)) {
        emit nextIndexChanged();
        emit changed();
    }
}

void ContributeController::setMessage(const std::optional<QString> &message)
{
    if (assign(m_message, message))
        emit messageChanged();
}

void ContributeController::setStartedAt(std::optional<double> at)
{
    if (assign(m_startedAt, at))
        emit startedAtChanged();
}

void ContributeController::setSummary(const std::optional<ContributeSummary> &summary)
{
    if (assign(m_summary, summary))
        emit summaryChanged();
}

void ContributeController::setSummaryNote(const std::optional<QString> &note)
{
    if (assign(m_summaryNote, note))
        emit summaryNoteChanged();
}

void ContributeController::setRerouting(bool on)
{
    if (assign(m_rerouting, on))
        emit reroutingChanged();
}

void ContributeController::setLastTapAt(std::optional<double> at)
{
    if (assign(m_lastTapAt, at))
        emit lastTapAtChanged();
}

void ContributeController::setTappedCount(qint64 count)
{
    if (assign(m_tappedCount, count))
        emit tappedCountChanged();
}

void ContributeController::setSkippedCount(qint64 count)
{
    if (assign(m_skippedCount, count))
        emit skippedCountChanged();
}

void ContributeController::setReportsCount(qint64 count)
{
    if (assign(m_reportsCount, count))
        emit reportsCountChanged();
}

void ContributeController::setMinutes(int minutes)
{
    if (assign(m_minutes, minutes))
        emit minutesChanged();
}

void ContributeController::setArEnabled(bool on)
{
    // Only stores the wish: planWalk sends it and startRecording acts on it, so a change here does
    // not itself start or stop the tracker.
    if (assign(m_arEnabled, on))
        emit arEnabledChanged();
}

void ContributeController::setLidarEnabled(bool on)
{
    if (assign(m_lidarEnabled, on))
        emit lidarEnabledChanged();
}

void ContributeController::setStepFree(bool on)
{
    if (assign(m_stepFree, on))
        emit stepFreeChanged();
}

void ContributeController::setFloorChoice(const QString &level)
{
    if (assign(m_floorChoice, level))
        emit floorChoiceChanged();
}

void ContributeController::setFloorTo(const std::optional<QString> &level)
{
    if (assign(m_floorTo, level))
        emit floorToChanged();
}

void ContributeController::setFloorToText(const QString &level)
{
    // Turns the empty text of an input field into "no target floor", so that an empty level is not
    // sent with the plan.
    setFloorTo(level.isEmpty() ? std::nullopt : std::optional(level));
}

void ContributeController::setArViewOn(bool on)
{
    if (assign(m_arViewOn, on))
        emit arViewOnChanged();
}

void ContributeController::setLastPlate(const std::optional<QString> &plate)
{
    if (assign(m_lastPlate, plate))
        emit lastPlateChanged();
}

void ContributeController::setFreeLevelId(const std::optional<QString> &level)
{
    if (assign(m_freeLevelId, level))
        emit freeLevelIdChanged();
}

void ContributeController::setFreeTaps(std::vector<RoutePoint> taps)
{
    if (assign(m_freeTaps, taps))
        emit freeTapsChanged();
}

} // namespace qvn

#include "moc_contributecontroller.cpp"
