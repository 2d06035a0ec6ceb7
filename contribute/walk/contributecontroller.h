// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "contribute/records/contributesummary.h"
#include "contribute/records/leaderboardentry.h"
#include "contribute/walk/walkprogress.h"
#include "core/async.h"
#include "positioning/arroutealigner.h"
#include "positioning/chunkbuffer.h"
#include "venue/search/platereading.h"

#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvn {

class AppSettings;
class ARAssistTracker;
class ArSession;
class ChunkUploader;
class Clock;
class Feedback;
class SensorRecorder;
class TextRecognizer;
struct UploadFinishResult;

/// Runs every contribution walk: plans a guided walk with the server, records the sensors
/// (and the camera when wished) into the recorder's chunk buffer, writes the ground truth of
/// each stop ("taps", "guidance", "ocr_anchors", "reports", "meta", "finish"), fits the camera
/// to the map from confirmed stops, reroutes around blocked passages, hands a chunk to the
/// uploader every 10 s of the clock and shows the server's summary after the finish. A free
/// scan records one floor without a plan, with tapped positions as ground truth.
///
/// Records: times are seconds since 1970 of the injected clock rounded to 3 decimals, metres
/// rounded to 2, halves away from zero.
///
/// Threads: a main-thread object. Every observable field notifies only on real change; the
/// walk-progress and camera values are computed on read and notify with `changed()`, which
/// also forwards every change of the recorder and the camera; the checks that follow such a
/// change (pending camera pair, camera confirmation, approach haptic) run once per event-loop
/// turn. Server calls and uploads run as detached tasks that check the controller still exists
/// after every await; destroying it mid-call leaves nothing running on it.
///
/// Ownership: the recorder, AR session and tracker are made from `Deps` and owned; the API is
/// shared; uploader, feedback, clock and settings are not owned and outlive the controller.
class ContributeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool hasMission READ hasMission NOTIFY missionChanged)
    Q_PROPERTY(QString missionId READ missionId NOTIFY missionChanged)
    Q_PROPERTY(qint64 nextIndex READ nextIndex NOTIFY nextIndexChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(QVariant startedAt READ startedAtValue NOTIFY startedAtChanged)
    Q_PROPERTY(QString summaryHeadline READ summaryHeadline NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryNote READ summaryNoteText NOTIFY summaryNoteChanged)
    Q_PROPERTY(int leaderboardCount READ leaderboardCount NOTIFY leaderboardChanged)
    Q_PROPERTY(bool rerouting READ rerouting NOTIFY reroutingChanged)
    Q_PROPERTY(QVariant lastTapAt READ lastTapAtValue NOTIFY lastTapAtChanged)
    Q_PROPERTY(qint64 tappedCount READ tappedCount NOTIFY tappedCountChanged)
    Q_PROPERTY(qint64 skippedCount READ skippedCount NOTIFY skippedCountChanged)
    Q_PROPERTY(qint64 reportsCount READ reportsCount NOTIFY reportsCountChanged)
    Q_PROPERTY(int minutes READ minutes WRITE setMinutes NOTIFY minutesChanged)
    Q_PROPERTY(bool arEnabled READ arEnabled WRITE setArEnabled NOTIFY arEnabledChanged)
    Q_PROPERTY(bool lidarEnabled READ lidarEnabled WRITE setLidarEnabled NOTIFY lidarEnabledChanged)
    Q_PROPERTY(bool stepFree READ stepFree WRITE setStepFree NOTIFY stepFreeChanged)
    Q_PROPERTY(QString floorChoice READ floorChoice WRITE setFloorChoice NOTIFY floorChoiceChanged)
    Q_PROPERTY(QString floorTo READ floorToText WRITE setFloorToText NOTIFY floorToChanged)
    Q_PROPERTY(bool arViewOn READ arViewOn NOTIFY arViewOnChanged)
    Q_PROPERTY(QString lastPlate READ lastPlateText NOTIFY lastPlateChanged)
    Q_PROPERTY(QString freeLevelId READ freeLevelIdText NOTIFY freeLevelIdChanged)
    Q_PROPERTY(QVariantList freeTaps READ freeTapsValue NOTIFY freeTapsChanged)

    Q_PROPERTY(QVariantMap currentCheckpoint READ currentCheckpointValue NOTIFY changed)
    Q_PROPERTY(bool onMissionLevel READ onMissionLevel NOTIFY changed)
    Q_PROPERTY(double nextCheckpointS READ nextCheckpointS NOTIFY changed)
    Q_PROPERTY(double distanceSinceAnchor READ distanceSinceAnchor NOTIFY changed)
    Q_PROPERTY(bool canMeasureDistance READ canMeasureDistance NOTIFY changed)
    Q_PROPERTY(QPointF positionEstimate READ positionEstimateValue NOTIFY changed)
    Q_PROPERTY(QVariantList pathToNext READ pathToNextValue NOTIFY changed)
    Q_PROPERTY(double remainingRouteM READ remainingRouteM NOTIFY changed)
    Q_PROPERTY(bool suggestsArrival READ suggestsArrival NOTIFY changed)
    Q_PROPERTY(bool seemsLost READ seemsLost NOTIFY changed)
    Q_PROPERTY(int alignmentAnchors READ alignmentAnchors NOTIFY changed)
    Q_PROPERTY(QVariant arMapPosition READ arMapPositionValue NOTIFY changed)

public:
    enum class Phase { idle, loading, ready, recording, finishing, finished };
    Q_ENUM(Phase)
    enum class BlockReason { lockedDoor, staffOnly, construction, pathMissing, tooCrowded, other };
    Q_ENUM(BlockReason)

    using PositionSource = std::function<std::optional<PositionSnapshot>()>;

    /// What the controller works with; all but `positionSource` and `recognizer` are required.
    struct Deps
    {
        std::shared_ptr<ContributeAPI> api;
        std::function<std::unique_ptr<SensorRecorder>()> makeRecorder;
        std::function<std::unique_ptr<ArSession>()> makeArSession;
        std::shared_ptr<const TextRecognizer> recognizer;
        ChunkUploader *uploader = nullptr;
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        AppSettings *settings = nullptr; ///< "qvn.autoConfirm", read at each check
        QString defaultBuilding; ///< building code assumed without a mission
        QStringList campusBuildingCodes;
        PositionSource positionSource;
    };

    /// One ground-truth point of the current session: the start, a confirmed or a skipped stop.
    struct Anchor
    {
        enum class Kind { start, tap, skip };
        double s = 0; ///< route position, metres
        double walked = 0; ///< recorder distance then, metres
        Kind kind = Kind::start;
        double t = 0; ///< record time, seconds since 1970
    };

    /// A session closed by a finish or a detour, ready for the uploader.
    struct ClosedSession
    {
        QString sessionId;
        std::optional<QByteArray> lastChunk;
        qint64 chunkNumber = 0;
        QByteArray finishBody;
        qint64 chunkCount = 0;
    };

    static constexpr const char *kAutoConfirm = "qvn.autoConfirm";
    static constexpr double kFlushInterval = 10; ///< seconds between chunks
    static constexpr double kFinishWait = 25; ///< seconds to wait for the summary
    static constexpr double kRerouteFinishWait = 5;

    explicit ContributeController(Deps deps, QObject *parent = nullptr);
    ~ContributeController() override;

    /// The raw value written into records ("locked_door", …) and back (none for other texts).
    [[nodiscard]] static QString blockReasonRaw(BlockReason reason);
    [[nodiscard]] static std::optional<BlockReason> blockReasonFromRaw(const QString &raw);
    /// The application version and build number: "1.2 (34)", "0" for a missing part.
    [[nodiscard]] static QString appVersionText();
    /// The note shown when no summary came back in time: the parts still uploading and the
    /// last upload error, or that the walk is saved.
    [[nodiscard]] static QString summaryNoteFor(const UploadFinishResult &result);

    void setAPI(std::shared_ptr<ContributeAPI> api);
    [[nodiscard]] const std::shared_ptr<ContributeAPI> &api() const { return m_deps.api; }

    // Planning and start.
    /// Plans a guided walk (on `level`, else `floorChoice`); only while idle, ready or
    /// finished, so never during a recording or another plan.
    QCoro::Task<> planWalk(std::optional<QString> level = std::nullopt);
    Q_INVOKABLE void plan() { detach(planWalk(), "plan a walk"); }
    Q_INVOKABLE void startWalk();
    Q_INVOKABLE void reset();

    // Stops.
    void confirmCheckpoint(const std::optional<QString> &method = std::nullopt);
    Q_INVOKABLE void confirm() { confirmCheckpoint(); }
    Q_INVOKABLE void skipCheckpoint();
    Q_INVOKABLE void undoLastCheckpoint();
    Q_INVOKABLE void setARView(bool on);
    void handlePlate(const PlateOCR::Reading &reading, double t);

    // Blocked passages.
    QCoro::Task<> reportBlocked(BlockReason reason, QString note);
    /// A mission handed over by the tour feedback: with `reroute` the walk switches to it; else
    /// it replaces a corrected copy of the current mission. Either only while the controller's
    /// mission is still `askedAbout`, the one the feedback was given on.
    void adoptMission(const ContributeMission &mission, bool reroute, const QString &askedAbout);

    // Finish and free scan.
    /// Ends the recording with "completed", "aborted" or "rerouted"; only while recording.
    Q_INVOKABLE void finish(const QString &status);
    Q_INVOKABLE void startFreeScan(const QString &levelId);
    Q_INVOKABLE void tapFreePosition(double lon, double lat);
    Q_INVOKABLE void undoFreeTap();

    // Observable state.
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const std::optional<ContributeMission> &mission() const { return m_mission; }
    [[nodiscard]] bool hasMission() const { return m_mission.has_value(); }
    [[nodiscard]] QString missionId() const { return m_mission ? m_mission->id : QString(); }
    [[nodiscard]] qint64 nextIndex() const { return m_nextIndex; }
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] std::optional<double> startedAt() const { return m_startedAt; }
    [[nodiscard]] const std::optional<ContributeSummary> &summary() const { return m_summary; }
    [[nodiscard]] QString summaryHeadline() const { return m_summary ? m_summary->headline() : QString(); }
    [[nodiscard]] const std::optional<QString> &summaryNote() const { return m_summaryNote; }
    [[nodiscard]] const std::vector<LeaderboardEntry> &leaderboard() const { return m_leaderboard; }
    [[nodiscard]] int leaderboardCount() const { return int(m_leaderboard.size()); }
    [[nodiscard]] bool rerouting() const { return m_rerouting; }
    [[nodiscard]] std::optional<double> lastTapAt() const { return m_lastTapAt; }
    [[nodiscard]] qint64 tappedCount() const { return m_tappedCount; }
    [[nodiscard]] qint64 skippedCount() const { return m_skippedCount; }
    [[nodiscard]] qint64 reportsCount() const { return m_reportsCount; }
    [[nodiscard]] int minutes() const { return m_minutes; }
    [[nodiscard]] bool arEnabled() const { return m_arEnabled; }
    [[nodiscard]] bool lidarEnabled() const { return m_lidarEnabled; }
    [[nodiscard]] bool stepFree() const { return m_stepFree; }
    [[nodiscard]] QString floorChoice() const { return m_floorChoice; }
    [[nodiscard]] const std::optional<QString> &floorTo() const { return m_floorTo; }
    [[nodiscard]] bool arViewOn() const { return m_arViewOn; }
    [[nodiscard]] const std::optional<QString> &lastPlate() const { return m_lastPlate; }
    [[nodiscard]] const std::optional<QString> &freeLevelId() const { return m_freeLevelId; }
    [[nodiscard]] const std::vector<RoutePoint> &freeTaps() const { return m_freeTaps; }

    void setMinutes(int minutes);
    void setArEnabled(bool on);
    void setLidarEnabled(bool on);
    void setStepFree(bool on);
    void setFloorChoice(const QString &level);
    void setFloorTo(const std::optional<QString> &level);
    void setPositionSource(PositionSource source) { m_deps.positionSource = std::move(source); }
    [[nodiscard]] const PositionSource &positionSource() const { return m_deps.positionSource; }

    // Plain state (tools, tests, the walk map).
    [[nodiscard]] SensorRecorder &recorder() const { return *m_recorder; }
    [[nodiscard]] ARAssistTracker &ar() const { return *m_ar; }
    [[nodiscard]] ArSession &arSession() const { return *m_arSession; }
    [[nodiscard]] const ARRouteAligner &aligner() const { return m_aligner; }
    [[nodiscard]] const std::optional<QString> &sessionId() const { return m_sessionId; }
    [[nodiscard]] qint64 seq() const { return m_seq; }
    [[nodiscard]] const std::vector<Anchor> &anchors() const { return m_anchors; }
    [[nodiscard]] int hapticFiredFor() const { return m_hapticFiredFor; }
    [[nodiscard]] bool hasPendingAnchor() const { return m_pendingAnchor.has_value(); }
    [[nodiscard]] QStringList ocrCodeList() const;

    // Walk progress and camera values, computed on read.
    [[nodiscard]] WalkProgressInput progressInput() const;
    [[nodiscard]] const ContributeCheckpoint *currentCheckpoint() const;
    [[nodiscard]] const ContributeCheckpoint *previousCheckpoint() const;
    [[nodiscard]] bool onMissionLevel() const;
    [[nodiscard]] double nextCheckpointS() const;
    [[nodiscard]] double distanceSinceAnchor() const;
    [[nodiscard]] bool canMeasureDistance() const;
    [[nodiscard]] RoutePoint positionEstimate() const;
    [[nodiscard]] std::vector<RoutePoint> pathToNext() const;
    [[nodiscard]] double remainingRouteM() const;
    [[nodiscard]] bool suggestsArrival() const;
    [[nodiscard]] bool seemsLost() const;
    [[nodiscard]] std::optional<ARMapAlignment> alignment() const;
    [[nodiscard]] std::optional<RoutePoint> arMapPosition() const;
    /// Pairs the current camera fit was made from; 0 without one.
    [[nodiscard]] int alignmentAnchors() const;
    /// The camera runs and its tracking is normal.
    [[nodiscard]] bool cameraTracks() const;

    /// A notice for the walk screen (a new floor), or none to hide it (the user tapped it away).
    void showMessage(const std::optional<QString> &message) { setMessage(message); }

    /// The checks after a recorder or camera change (also run once per event-loop turn on their own).
    void sensorsChanged();

signals:
    void changed();
    void phaseChanged();
    void missionChanged();
    void nextIndexChanged();
    void messageChanged();
    void startedAtChanged();
    void summaryChanged();
    void summaryNoteChanged();
    void leaderboardChanged();
    void reroutingChanged();
    void lastTapAtChanged();
    void tappedCountChanged();
    void skippedCountChanged();
    void reportsCountChanged();
    void minutesChanged();
    void arEnabledChanged();
    void lidarEnabledChanged();
    void stepFreeChanged();
    void floorChoiceChanged();
    void floorToChanged();
    void arViewOnChanged();
    void lastPlateChanged();
    void freeLevelIdChanged();
    void freeTapsChanged();

private:
    struct PendingAnchor
    {
        RoutePoint point;
        double t = 0;
    };

    // contributecontroller.cpp: state, planning, start, reset, free scan.
    void sourceChanged();
    void beginSession(const ContributeMission &mission);
    void startRecording();
    QJsonObject baseMeta(const QString &kind, const QString &level) const;
    void openUpload(const QString &sessionId, const std::optional<QString> &missionId, const QString &levelId,
        const QJsonObject &meta);
    [[nodiscard]] double now() const;
    [[nodiscard]] double stamp() const;
    void appendTap(nlohmann::json record);
    [[nodiscard]] bool autoConfirm() const;

    // contributecontrollerstops.cpp: stops, camera pairs, plates.
    void logGuidance();
    void anchorAR(RoutePoint point, double t);
    void commitPendingAnchor();
    void checkARAutoTap();
    void checkApproachHaptic();
    void takeBackAnchor(const Anchor &anchor);

    // contributecontrollersession.cpp: detours, flushing, finish.
    void applyReroute(const ContributeMission &mission);
    std::optional<ClosedSession> closeSession(const QString &status);
    QCoro::Task<> flushLoop(CancelToken token);
    void restartFlushLoop();
    void stopFlushLoop();
    QCoro::Task<> uploadFinishedSession(ClosedSession closed, quint64 generation);
    QCoro::Task<> uploadReroutedSession(ClosedSession closed);
    QCoro::Task<> startUploader(std::shared_ptr<ContributeAPI> api);

    void setPhase(Phase phase);
    void setMission(const std::optional<ContributeMission> &mission);
    void setNextIndex(qint64 index);
    void setMessage(const std::optional<QString> &message);
    void setStartedAt(std::optional<double> at);
    void setSummary(const std::optional<ContributeSummary> &summary);
    void setSummaryNote(const std::optional<QString> &note);
    void setRerouting(bool on);
    void setLastTapAt(std::optional<double> at);
    void setTappedCount(qint64 count);
    void setSkippedCount(qint64 count);
    void setReportsCount(qint64 count);
    void setArViewOn(bool on);
    void setLastPlate(const std::optional<QString> &plate);
    void setFreeLevelId(const std::optional<QString> &level);
    void setFreeTaps(std::vector<RoutePoint> taps);

    QString messageText() const { return m_message.value_or(QString()); }
    QString summaryNoteText() const { return m_summaryNote.value_or(QString()); }
    QString floorToText() const { return m_floorTo.value_or(QString()); }
    void setFloorToText(const QString &level);
    QString lastPlateText() const { return m_lastPlate.value_or(QString()); }
    QString freeLevelIdText() const { return m_freeLevelId.value_or(QString()); }
    QVariant startedAtValue() const { return m_startedAt ? QVariant(*m_startedAt) : QVariant(); }
    QVariant lastTapAtValue() const { return m_lastTapAt ? QVariant(*m_lastTapAt) : QVariant(); }
    QVariantList freeTapsValue() const;
    QVariantMap currentCheckpointValue() const;
    QPointF positionEstimateValue() const;
    QVariantList pathToNextValue() const;
    QVariant arMapPositionValue() const;

    Deps m_deps;
    std::unique_ptr<SensorRecorder> m_recorder;
    std::unique_ptr<ArSession> m_arSession;
    std::unique_ptr<ARAssistTracker> m_ar;

    Phase m_phase = Phase::idle;
    std::optional<ContributeMission> m_mission;
    qint64 m_nextIndex = 0;
    std::optional<QString> m_message;
    std::optional<double> m_startedAt;
    std::optional<ContributeSummary> m_summary;
    std::optional<QString> m_summaryNote;
    std::vector<LeaderboardEntry> m_leaderboard;
    bool m_rerouting = false;
    std::optional<double> m_lastTapAt;
    qint64 m_tappedCount = 0;
    qint64 m_skippedCount = 0;
    qint64 m_reportsCount = 0;
    int m_minutes = 5;
    bool m_arEnabled = false;
    bool m_lidarEnabled = true;
    bool m_stepFree = false;
    QString m_floorChoice = QStringLiteral("auto");
    std::optional<QString> m_floorTo;
    bool m_arViewOn = false;
    std::optional<QString> m_lastPlate;
    std::optional<QString> m_freeLevelId;
    std::vector<RoutePoint> m_freeTaps;

    std::optional<QString> m_sessionId;
    qint64 m_seq = 0;
    nlohmann::json m_taps = nlohmann::json::array();
    std::vector<Anchor> m_anchors;
    CancelToken m_flushToken;
    bool m_flushRunning = false;
    int m_hapticFiredFor = -1;
    ARRouteAligner m_aligner;
    std::optional<PendingAnchor> m_pendingAnchor;
    double m_arDistanceOffset = 0;
    QSet<QString> m_ocrLogged;
    bool m_checksQueued = false;
    /// Counts walks set up (plans, starts); an upload's end only settles the walk it belongs to.
    quint64 m_generation = 0;
    CancelToken m_alive; ///< cancelled by the destructor
};

} // namespace qvn
