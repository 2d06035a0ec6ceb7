// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "contribute/ar/arassisttracker.h"
#include "core/async.h"
#include "hunt/engine/beaconhotcold.h"
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/beaconplacement.h"
#include "hunt/engine/beaconsighting.h"
#include "hunt/engine/beaconstatus.h"
#include "hunt/engine/pendingsightings.h"
#include "platform/location/locationmanager.h"
#include "platform/motion/motionsensors.h"
#include "positioning/beaconreading.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class BeaconReadingStream;
class BeaconScanner;
class Feedback;
class HuntHeadingSource;
class VenueStore;

/// The model of one beacon hunt. While a session runs it ranges the campus beacons in 1 s
/// windows, turns every heard beacon into a pending sighting (the strongest per key) and
/// uploads them every 10 s in batches of at most 500, keeps the list of nearby beacons to hunt
/// fresh as the user moves, feeds the one selected beacon's signal, steps and heading into a
/// hot/cold tracker, and submits placements.
///
/// Main thread. Time comes from the injected clock (seconds since 1970). Positions come from
/// `positionSource`, a cheap main-thread function; a position with a number that is not
/// finite counts as none. The scan stream and the 2 s loop end on their own when the
/// controller goes; the flush after `stop()` and the reload after a placement keep it alive
/// when the owner lets it go through `release()` (which deletes it once they end).
class BeaconHuntController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<qvn::BeaconHuntItemDTO> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QStringList tips READ tips NOTIFY tipsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(QVariant selected READ selectedValue NOTIFY selectedChanged)
    Q_PROPERTY(QVariant signal READ signalValue NOTIFY signalChanged)
    Q_PROPERTY(QVariantMap heardNow READ heardNowMap NOTIFY heardNowChanged)
    Q_PROPERTY(QVariant heading READ headingValue NOTIFY headingChanged)
    Q_PROPERTY(qint64 steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(QVariant position READ positionValue NOTIFY positionChanged)
    Q_PROPERTY(QString scannerState READ scannerState NOTIFY scannerStateChanged)
    Q_PROPERTY(QList<qvn::BeaconPointAwardDTO> awards READ awards NOTIFY awardsChanged)
    Q_PROPERTY(qint64 sightingsSent READ sightingsSent NOTIFY sightingsSentChanged)

public:
    using PositionSource = std::function<std::optional<PositionSnapshot>()>;
    using VenueStoreMaker = std::function<std::unique_ptr<VenueStore>()>;
    /// The camera's pose now (a cheap main-thread function); none before tracking has one.
    using PoseSource = std::function<std::optional<ARAssistTracker::Pose>()>;

    /// The strongest reading of the selected beacon taken with a tracking camera pose.
    struct PlacePeak
    {
        double rssi = 0;
        ARAssistTracker::Pose pose;
    };

    /// What the controller works with; all but `positionSource` and `venueStore` are required.
    struct Services
    {
        std::shared_ptr<ContributeAPI> api;
        LocationManagerFactory locationManagers;
        MotionSensorsFactory motionSensors;
        Clock *clock = nullptr;
        Feedback *feedback = nullptr;
        QString defaultBuildingCode; ///< for hunt lists asked without a position
        PositionSource positionSource;
        /// Called once at creation: the store the placement screens read floor plans from.
        /// The controller loads nothing into it.
        VenueStoreMaker venueStore;
    };

    /// The outcome of one placement.
    struct PlacementResult
    {
        QUuid id;
        bool valid = false;
        QString message;
        QList<BeaconPointAwardDTO> points;
        std::optional<BeaconStatus> status; ///< none when the answer names no beacon
    };

    static constexpr int kHuntLimit = 12;
    static constexpr int kBatchLimit = 500;
    static constexpr int kAwardsKept = 6;

    explicit BeaconHuntController(Services services, QObject *parent = nullptr);
    ~BeaconHuntController() override;

    void start();
    void stop();
    /// Lets the controller go: deleted now, or once the uploads that hold it have ended.
    void release();

    QCoro::Task<> refreshHunt();
    void select(std::optional<BeaconHuntItemDTO> item);
    /// Forgets the awards shown (the screen's banner, once it has shown them).
    void clearAwards();
    QCoro::Task<PlacementResult> submitPlacement(BeaconPlacement placement);
    /// Uploads what is pending; false when the upload failed (the batch is pending again).
    QCoro::Task<bool> flushSightings();
    /// One scan window (the scan stream calls it; tests may too).
    void ingest(const QList<BeaconReading> &window);
    [[nodiscard]] bool needsHuntRefresh() const;

    [[nodiscard]] std::optional<double> rssi(const QString &key) const;
    /// From the position to the item's hint when both exist, else the server's values.
    [[nodiscard]] std::optional<double> distanceM(const BeaconHuntItemDTO &item) const;
    [[nodiscard]] std::optional<double> bearingDeg(const BeaconHuntItemDTO &item) const;

    [[nodiscard]] const QList<BeaconHuntItemDTO> &items() const { return m_items; }
    [[nodiscard]] QStringList tips() const { return m_tips; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] const std::optional<BeaconHuntItemDTO> &selected() const { return m_selected; }
    [[nodiscard]] const BeaconHotCold &hotCold() const { return m_signal; }
    [[nodiscard]] const QHash<QString, double> &heardNow() const { return m_heardNow; }
    [[nodiscard]] std::optional<double> heading() const { return m_heading; }
    [[nodiscard]] qint64 steps() const { return m_steps; }
    [[nodiscard]] const std::optional<PositionSnapshot> &position() const { return m_position; }
    [[nodiscard]] QString scannerState() const { return m_scannerState; }
    [[nodiscard]] const QList<BeaconPointAwardDTO> &awards() const { return m_awards; }
    [[nodiscard]] qint64 sightingsSent() const { return m_sightingsSent; }

    [[nodiscard]] QString sessionId() const { return m_sessionId; }
    /// The store made at creation (owned by the controller); null without a maker.
    [[nodiscard]] VenueStore *venue() const { return m_venue.get(); }
    [[nodiscard]] bool running() const { return m_running; }
    /// Sightings uploads under way (the loop's, the one after `stop()`, a placement's).
    [[nodiscard]] int uploadsRunning() const { return m_uploadsRunning; }
    [[nodiscard]] const QHash<QString, BeaconSighting> &pending() const { return m_pending.byKey(); }
    [[nodiscard]] std::optional<double> peakRssi() const { return m_peakRssi; }
    [[nodiscard]] const std::optional<PositionSnapshot> &peakSnapshot() const { return m_peakSnapshot; }

    /// The camera placement's source of poses: while set, each heard window of the selected
    /// beacon may raise `placePeakRssi` and, with a tracking pose, `placePeak`. Empty: none.
    void setArPose(PoseSource source) { m_arPose = std::move(source); }
    [[nodiscard]] bool hasArPose() const { return bool(m_arPose); }
    /// Forgets the placement's peaks (a camera placement starts).
    void clearPlacePeak();
    [[nodiscard]] const std::optional<PlacePeak> &placePeak() const { return m_placePeak; }
    [[nodiscard]] std::optional<double> placePeakRssi() const { return m_placePeakRssi; }

signals:
    void itemsChanged();
    void tipsChanged();
    void loadingChanged();
    void messageChanged();
    void selectedChanged();
    void signalChanged();
    void heardNowChanged();
    void headingChanged();
    void stepsChanged();
    void positionChanged();
    void scannerStateChanged();
    void awardsChanged();
    void sightingsSentChanged();

private:
    QCoro::Task<> loop(CancelToken token);
    QCoro::Task<> held(QCoro::Task<> task);
    QCoro::Task<> finalFlush();
    void takeWindows();
    /// A heard reading of the selected beacon while a camera placement runs.
    void raisePlacePeak(double rssi);
    void addAwards(const QList<BeaconPointAwardDTO> &awards);
    /// The source's position when it gives a usable one, else the current one.
    [[nodiscard]] std::optional<PositionSnapshot> currentPosition() const;
    void setPosition(const std::optional<PositionSnapshot> &position);
    void setLoading(bool loading);
    void setMessage(const std::optional<QString> &message);
    void setScannerState(const QString &state);
    [[nodiscard]] QString scannerStateText() const;

    QString messageText() const { return m_message.value_or(QString()); }
    QVariant selectedValue() const;
    QVariant signalValue() const;
    QVariantMap heardNowMap() const;
    QVariant headingValue() const;
    QVariant positionValue() const;

    Services m_services;
    const QString m_sessionId;
    std::unique_ptr<VenueStore> m_venue;
    std::unique_ptr<BeaconScanner> m_scanner;
    std::unique_ptr<MotionSensors> m_pedometer;
    std::unique_ptr<HuntHeadingSource> m_headingSource;
    std::shared_ptr<BeaconReadingStream> m_stream;
    CancelToken m_loopToken;

    QList<BeaconHuntItemDTO> m_items;
    QStringList m_tips;
    bool m_loading = false;
    std::optional<QString> m_message;
    std::optional<BeaconHuntItemDTO> m_selected;
    BeaconHotCold m_signal;
    QHash<QString, double> m_heardNow;
    std::optional<double> m_heading;
    qint64 m_steps = 0;
    std::optional<PositionSnapshot> m_position;
    QString m_scannerState = QStringLiteral("idle");
    QList<BeaconPointAwardDTO> m_awards;
    qint64 m_sightingsSent = 0;

    std::optional<double> m_peakRssi;
    std::optional<PositionSnapshot> m_peakSnapshot;
    PoseSource m_arPose;
    std::optional<PlacePeak> m_placePeak;
    std::optional<double> m_placePeakRssi;
    PendingSightings m_pending;
    std::optional<double> m_lastHuntAt;
    std::optional<PositionSnapshot> m_lastHuntPosition;
    bool m_running = false;
    int m_uploadsRunning = 0;
    int m_holds = 0; ///< uploads that keep the controller alive
    bool m_released = false;
};

/// Whether every number of a position is finite; one that is not is treated as no position.
[[nodiscard]] bool isUsablePosition(const PositionSnapshot &position);

} // namespace qvn

Q_DECLARE_METATYPE(qvn::BeaconHuntItemDTO)
Q_DECLARE_METATYPE(qvn::BeaconPointAwardDTO)
Q_DECLARE_METATYPE(qvn::BeaconHotCold)
