// SPDX-License-Identifier: MIT
#pragma once

#include "platform/location/locationmanager.h"
#include "platform/motion/motionsensors.h"
#include "positioning/fusedestimate.h"
#include "positioning/fusionsampleinbox.h"
#include "positioning/liftshaft.h"
#include "positioning/positionestimate.h"
#include "positioning/service/beaconscanner.h"
#include "positioning/service/bundlestore.h"
#include "positioning/service/enginerunner.h"
#include "positioning/service/floorchange.h"
#include "positioning/service/motionhints.h"
#include "positioning/service/providerstatus.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qvn {

/// The one object through which the application uses positioning. For a building it gets the
/// bundle (cache or server), loads it off the main thread, runs an EngineRunner on it, ranges
/// beacons and samples motion, and hands each 1-s beacon window with the queued motion, compass
/// and GPS samples to the runner; what comes back is published here:
///   `estimate`  the position to show (from the fused estimate indoors, else the raw one; none
///               outdoors and after 10 s without beacons)
///   `fused`     the engine's latest fresh estimate (never cleared by the loop)
///   `rawEstimate`, `status`, `beaconsHeard`, `floorChange`, `steps`, `relativeAltitude`.
/// QML reads `estimate`, `rawEstimate` (PositionEstimate), `fused` (FusedEstimate) and
/// `floorChange` (FloorChange) as properties holding the gadget, or an invalid QVariant
/// (undefined in QML) while there is none; C++ uses the typed getters of the same names.
/// Status: idle → downloading → loading → searching → running ⇄ noBeacons, or
/// permissionDenied / failed(text). An exception from the engine (in a step or any other
/// operation of the runner) ends scanning and drops the engine as stop() does, with the status
/// failed(its text); a later start begins afresh. It also checks for newer bundles and switches to them
/// (forced, or when no beacon was heard for 10 s).
///
/// Main thread: every property is written there and notifies only on a real change. Times:
/// the injected clock (seconds since 1970) drives both the engine's window times and the
/// 10-s rule, so a replay runs the same as real time. One scan loop at most: a start that is
/// overtaken by a later start or stop discards its result, and a window whose step returns
/// after stop() or pause() is dropped.
class PositionProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(int beaconsHeard READ beaconsHeard NOTIFY beaconsHeardChanged)
    Q_PROPERTY(qint64 steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY statusChanged)
    Q_PROPERTY(QVariant estimate READ estimateValue NOTIFY estimateChanged)
    Q_PROPERTY(QVariant rawEstimate READ rawEstimateValue NOTIFY rawEstimateChanged)
    Q_PROPERTY(QVariant fused READ fusedValue NOTIFY fusedChanged)
    Q_PROPERTY(QVariant floorChange READ floorChangeValue NOTIFY floorChangeChanged)
public:
    static constexpr double kNoBeaconTimeoutS = 10.0;
    static constexpr double kHeadingThinningS = 0.2;

    /// Where the sensors come from (real platform layers, or a replay) and the clock.
    struct Platform
    {
        LocationManagerFactory locations;
        MotionSensorsFactory motion;
        std::function<double()> clock; ///< seconds since 1970; wall clock when empty
    };
    using FloorChange = qvn::FloorChange;

    PositionProvider(BundleStore store, Platform platform, QObject *parent = nullptr);
    ~PositionProvider() override;

    QCoro::Task<void> start(QString building);
    /// Loads a bundle already on disk and starts scanning; throws the load error.
    QCoro::Task<void> startBundleDirectory(QString bundleDirectory);
    void stop();
    void pause();
    QCoro::Task<void> resume(bool resetBelief);
    QCoro::Task<void> resetFilter();
    /// True when a newer bundle is waiting after the check.
    QCoro::Task<bool> checkForBundleUpdate(std::optional<QString> building = std::nullopt);
    /// Switches to the pending bundle (restarting the loop when scanning). Not while running
    /// unless forced, and never while a start is still fetching or loading: the pending bundle
    /// then stays for a later call.
    QCoro::Task<void> applyPendingBundle(bool force);

    void addGps(double lat, double lon, double accuracy, double t);
    void addHeading(double deg, double accuracy, double t);

    [[nodiscard]] const std::optional<PositionEstimate> &estimate() const { return m_estimate; }
    [[nodiscard]] const std::optional<FusedEstimate> &fused() const { return m_fused; }
    [[nodiscard]] const std::optional<PositionEstimate> &rawEstimate() const { return m_rawEstimate; }
    [[nodiscard]] const ProviderStatus &status() const { return m_status; }
    [[nodiscard]] QString statusName() const { return m_status.name(); }
    [[nodiscard]] int beaconsHeard() const { return m_beaconsHeard; }
    [[nodiscard]] const std::optional<FloorChange> &floorChange() const { return m_floorChange; }
    // The property readers: the value as its gadget, an invalid QVariant for none.
    [[nodiscard]] QVariant estimateValue() const;
    [[nodiscard]] QVariant rawEstimateValue() const;
    [[nodiscard]] QVariant fusedValue() const;
    [[nodiscard]] QVariant floorChangeValue() const;
    [[nodiscard]] int64_t steps() const { return m_steps; }
    [[nodiscard]] std::optional<double> relativeAltitude() const { return m_relativeAltitude; }
    [[nodiscard]] const std::optional<QString> &building() const { return m_building; }
    [[nodiscard]] const std::optional<QString> &bundleVersion() const { return m_bundleVersion; }
    [[nodiscard]] const std::optional<QString> &bundleDirectory() const { return m_bundleDirectory; }
    [[nodiscard]] const std::optional<QString> &pendingBundleDirectory() const
    {
        return m_pendingBundleDirectory;
    }
    [[nodiscard]] bool isPaused() const { return m_runner && !m_loop; }
    [[nodiscard]] bool isScanning() const { return m_loop != nullptr; }
    /// A start is fetching or loading its bundle (it has not ended and no stop or later start
    /// has overtaken it).
    [[nodiscard]] bool isStarting() const { return m_startingGeneration == m_startGeneration; }

    [[nodiscard]] const BundleStore &store() const { return m_store; }
    [[nodiscard]] BeaconScanner &scanner() const { return *m_scanner; }
    [[nodiscard]] MotionHints &motion() const { return *m_motion; }
    [[nodiscard]] FusionSampleInbox &inbox() const { return *m_inbox; }
    /// The engine of the current bundle; null before a start has loaded one and after stop().
    [[nodiscard]] EngineRunner *engineRunner() const { return m_runner.get(); }

    [[nodiscard]] bool useFusion() const { return m_useFusion; }
    void setUseFusion(bool on) { m_useFusion = on; }
    [[nodiscard]] const std::map<QString, double> &levelElevationM() const { return m_levelElevationM; }
    void setLevelElevationM(std::map<QString, double> table);
    [[nodiscard]] const std::vector<LiftUnit> &liftUnits() const { return m_liftUnits; }
    void setLiftUnits(std::vector<LiftUnit> units);

signals:
    void estimateChanged();
    void fusedChanged();
    void rawEstimateChanged();
    void statusChanged();
    void beaconsHeardChanged();
    void floorChangeChanged();
    void stepsChanged();
    void relativeAltitudeChanged();
    /// A window was published (for observers that follow every window, e.g. the demo).
    void windowPublished();

private:
    struct ScanLoop
    {
        uint64_t id = 0;
        std::shared_ptr<BeaconReadingStream> stream;
        std::shared_ptr<EngineRunner> runner;
        bool stepInFlight = false;
    };

    double now() const { return m_clock(); }
    void setStatus(const ProviderStatus &status);
    void setEstimate(const std::optional<PositionEstimate> &estimate);
    void startScanLoop();
    void pump();
    void finishStep(
        uint64_t loopId, const QList<BeaconReading> &readings, QFuture<EngineRunner::StepResult> done);
    /// Ends scanning, drops the engine and clears what it published; the status is the caller's.
    void halt();
    /// The engine threw: everything ends as in stop(), with the status failed(message).
    void failEngine(const QString &message);
    /// Fails the provider when `operation` of the current runner throws.
    void watch(QFuture<void> operation);
    void publishWindow(const QList<BeaconReading> &readings, const std::optional<PositionEstimate> &raw,
        const std::optional<FusedEstimate> &fused);
    void drainInbox() { (void)m_inbox->drain(); }

    BundleStore m_store;
    std::function<double()> m_clock;
    std::unique_ptr<BeaconScanner> m_scanner;
    std::unique_ptr<MotionHints> m_motion;
    std::shared_ptr<FusionSampleInbox> m_inbox;

    std::optional<PositionEstimate> m_estimate;
    std::optional<FusedEstimate> m_fused;
    std::optional<PositionEstimate> m_rawEstimate;
    ProviderStatus m_status;
    int m_beaconsHeard = 0;
    std::optional<FloorChange> m_floorChange;
    int64_t m_steps = 0;
    std::optional<double> m_relativeAltitude;
    std::optional<QString> m_building;
    std::optional<QString> m_bundleVersion;
    std::optional<QString> m_bundleDirectory;
    std::optional<QString> m_pendingBundleDirectory;
    bool m_useFusion = true;
    std::map<QString, double> m_levelElevationM;
    std::vector<LiftUnit> m_liftUnits;

    std::shared_ptr<EngineRunner> m_runner;
    std::unique_ptr<ScanLoop> m_loop;
    uint64_t m_loopCounter = 0;
    uint64_t m_startGeneration
        = 0; ///< bumped by every start and stop; a start whose number is stale gives up
    std::optional<uint64_t> m_startingGeneration; ///< the generation of the start in progress
    std::optional<double> m_lastHeardAt;
    std::optional<double> m_startedAt;
    std::optional<double> m_lastHeadingT;
    bool m_applyingPending = false;
};

} // namespace qvn
