// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/beaconreading.h"
#include "positioning/envgate.h"
#include "positioning/fusedestimate.h"
#include "positioning/fusionoptions.h"
#include "positioning/fusionsample.h"
#include "positioning/gainoffsetestimator.h"
#include "positioning/kalmanaxis.h"
#include "positioning/localizerbundle.h"
#include "positioning/positioningengine.h"
#include "positioning/stepdetector.h"
#include "positioning/walkableindex.h"

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qvn {

/// Turns beacon scans, steps, barometer, compass, lifts and GPS into one position per scan.
///
/// Per scan (`addScan`): the walked distance since the last scan shifts the localizer's
/// belief; the fingerprint localizer weighs the window (with the beacons' reputation
/// weights); lift mode may take over; the indoor/outdoor gate may keep the GPS output; the
/// level to show is chosen by votes, scan counts, connectors and the barometer; a two-axis
/// Kalman filter smooths the position, which is then snapped to the walkable area and moved
/// no faster than walking speed. Each scan also teaches the engine the phone's gain against
/// the survey phone, which the localizer applies from the next window on. GPS fixes are blended indoors where
/// the beacons are weak and drive the filter alone outdoors.
///
/// Frame: metres east (x) / north (y) of the bundle's origin (without a bundle, of the first
/// GPS fix). Times: seconds on one clock shared by every input, taken only from the inputs;
/// the engine never reads a clock, so the same inputs always give the same outputs.
///
/// Level slots are the bundle's per-point level values; each maps to its level id through the
/// bundle's index → id table, so bundles whose level indexes have gaps are shown correctly.
///
/// Not thread-safe and lock-free: one owner (the engine runner) calls everything from one
/// serial context. Sensor callbacks go through FusionSampleInbox instead.
class FusionEngine
{
public:
    /// An engine over a localizer (which it owns); without one, scans give nothing and only
    /// GPS output works.
    FusionEngine(std::unique_ptr<PositioningEngine> engine, FusionOptions options = {});
    /// An engine with a new localizer over `bundle` (none when null).
    FusionEngine(LocalizerBundle::Ptr bundle, FusionOptions options = {});

    /// Forgets position, level, filter and lift mode; keeps sensor histories, beacon
    /// weights, the learnt gain offset and counters.
    void reset();

    // Inputs. Times in seconds; see FusionSample for units.
    void addAccel(double t, double a);
    void addSteps(double t, int count);
    void addPedometer(double t, int64_t total);
    void addHeading(double t, double deg, double accuracy);
    void addAltitude(double t, double m);
    /// A GPS fix; the output when the fix was used, else nothing.
    std::optional<FusedEstimate> addGps(double t, double lat, double lon, double accuracy);
    /// One beacon window ending at t; the scan's output, or nothing without a localizer.
    /// Outdoors or with stale beacons the previous output comes back unchanged.
    std::optional<FusedEstimate> addScan(double t, std::span<const BeaconReading> readings);
    /// Routes one sample to its intake; the output of a GPS sample, else nothing.
    std::optional<FusedEstimate> apply(const FusionSample &sample);
    /// A scan with the samples drained since the last one (sorted by time): samples up to
    /// t + 0.5 s are applied before the scan, later ones after it. Returns the scan's output.
    std::optional<FusedEstimate> addScan(
        double t, std::span<const BeaconReading> readings, std::span<const FusionSample> samples);

    /// The current output when it is newer than `lastReportedT` (strictly): the way a caller
    /// learns of every fresh output, including GPS outputs made by the samples of a batch,
    /// while carried-over outputs (same time as before) do not count as new.
    [[nodiscard]] std::optional<FusedEstimate> estimateNewerThan(double lastReportedT) const;

    /// Replaces the lift shafts and leaves lift mode.
    void setLifts(std::vector<LiftShaft> lifts);
    /// An outside sign that the user is in a lift (one vote for entering lift mode).
    void setLiftHint(bool hint) { m_liftHint = hint; }

    /// The localizer's belief restricted to one level slot (0…255).
    [[nodiscard]] PositionEstimate estimateOnLevel(int slot) const;

    [[nodiscard]] const FusionOptions &opts() const { return m_opts; }
    void setOpts(FusionOptions options) { m_opts = std::move(options); }
    [[nodiscard]] const PositioningEngine *engine() const { return m_engine.get(); }
    [[nodiscard]] const LocalizerBundle *bundle() const { return m_engine ? &m_engine->bundle() : nullptr; }
    [[nodiscard]] const StepDetector &steps() const { return m_steps; }
    [[nodiscard]] const WalkableIndex *index() const { return m_index ? &*m_index : nullptr; }
    [[nodiscard]] const EnvGate *env() const { return m_env ? &*m_env : nullptr; }
    [[nodiscard]] std::optional<EnvGate::State> environment() const;
    [[nodiscard]] const std::optional<FusedEstimate> &estimate() const { return m_estimate; }
    [[nodiscard]] const std::vector<double> &beaconWeights() const { return m_beaconWeights; }
    /// What the engine has learnt of the phone's gain against the survey phone.
    [[nodiscard]] const GainOffsetEstimator &gainOffset() const { return m_gain; }
    [[nodiscard]] int liftEntries() const { return m_liftEntries; }
    [[nodiscard]] bool inLiftMode() const { return m_inLift; }
    [[nodiscard]] int reacquisitions() const { return m_reacquisitions; }
    [[nodiscard]] const std::optional<PositionEstimate> &lastRawEstimate() const { return m_lastRaw; }
    [[nodiscard]] int lastBeaconCount() const { return m_lastBeacons; }
    /// Level id per slot (bundle's id, or "<building>.<slot>" for an unnamed slot).
    [[nodiscard]] const std::vector<QString> &levelIdList() const { return m_levelIdList; }
    /// Slot of the shown level, -1 for none.
    [[nodiscard]] int shownLevel() const { return m_shownLevel; }

private:
    static constexpr double kNever = -std::numeric_limits<double>::infinity();
    /// Radius around the filter position whose points score the gain offset (m).
    static constexpr double kGainRadiusM = 8;
    /// At most this many of those points are scored.
    static constexpr size_t kGainMaxPoints = 48;
    /// Added to the learnt gain offset once it is settled (dB). What a walking phone meets
    /// beyond its gain only ever weakens a reading (the body, walls the survey did not
    /// count, a bag, people), and the fingerprint answers weakness with points farther from
    /// the beacons: beside the corridor rather than in it. Reading the window this much
    /// stronger than the learnt mean brings the estimate back to where the walker is
    /// (measured on the simulated walks, with the offset moving the chance of hearing too:
    /// pooled median / 90th percentile 1.97 / 5.68 m with the learnt offset alone, 1.26 /
    /// 4.84 m with 2 dB, 1.11 / 4.53 m with 3.5 dB; 4 dB and more win little and cost the
    /// stair and outdoor walks).
    static constexpr double kGainMarginDb = -3.5;
    /// While GPS drives the output, the localizer's belief is laid afresh around the GPS
    /// position before each window, this wide at least (m)...
    static constexpr double kGpsAnchorMinM = 8;
    /// ...over a floor, relative to the peak, that leaves points far from it a chance when
    /// the beacons speak clearly against the fix.
    static constexpr double kGpsAnchorFloor = 1e-3;
    enum class Mode { None, Ble, Gps };

    struct AltSample
    {
        double t;
        double alt;
    };
    struct StepEntry
    {
        double t;
        int n;
    };
    struct RssiEntry
    {
        double n;
        double m3;
    };
    struct AwayEntry
    {
        double x;
        double y;
        QString levelId;
    };
    struct GateEntry
    {
        bool gated;
        double x;
        double y;
        double t;
    };
    struct Measurement
    {
        double x;
        double y;
        double spreadM;
        double levelProbability;
    };

    void init();
    [[nodiscard]] int slotOf(const QString &levelId) const;
    [[nodiscard]] bool baroFresh(double t) const { return m_alt && t - m_altT < 5; }
    [[nodiscard]] bool motionFresh(double t) const { return t - m_lastMotionT < 3; }

    // Level selection and barometer.
    [[nodiscard]] double levelDeltaM(int from, int to) const;
    [[nodiscard]] double levelMass(int slot) const;
    [[nodiscard]] bool nearConnector(int slot, double x, double y) const;
    [[nodiscard]] int baroLedLevel(int n, double t, double levelP) const;
    bool switchLevel(int slot);
    bool decideLevel(int n, bool far, double t, double levelP);
    void appendVote(int n, double levelP);

    // Output filter and GPS.
    void predictTo(double t, bool still);
    [[nodiscard]] double innovation(double x, double y, double r) const;
    void softUpdate(double x, double y, double r);
    void gatedUpdate(double t, double x, double y, double r, double rInit);
    void filterScan(
        double t, const Measurement &meas, bool switched, double dtScan, double dx, double dy, int steps);
    [[nodiscard]] double distToWalkable(double x, double y) const;
    FusedEstimate makeEstimate(const std::optional<PositionEstimate> &raw, FusionSource source,
        double spreadM, double levelP, double t, bool gpsOutput);
    void restartFilter(double x, double y, double variance, double t);
    /// Keeps the shown position and lets it glide to the restarted filter's position.
    void startGlide(double t);

    // Lift detection and lift mode.
    [[nodiscard]] std::optional<double> verticalRate(double t) const;
    bool liftSignals(std::span<const BeaconReading> usable, double t);
    [[nodiscard]] int liftCandidate(bool sig, double t, double spread) const;
    void enterLift(int shaft, double t);
    void exitLift(double t);
    bool shouldExitLift(const PositionEstimate &raw, double t);
    FusedEstimate liftEstimate(const PositionEstimate &raw, int n, double t);
    [[nodiscard]] const LiftStop *liftStop(int shaft, int slot) const;
    [[nodiscard]] int recentSteps(double t, double windowS, double after) const;

    // Belief shift and reputation.
    void shiftBelief(double dx, double dy);
    /// Replaces the belief by a bell of `sigmaM` around (x, y) on every level, over a floor.
    void anchorBelief(double x, double y, double sigmaM);
    void updateReputation(std::span<const BeaconReading> readings, const FusedEstimate &estimate, double t,
        double deviceOffsetDb);
    /// Scores the window for the phone's gain offset around the filter's position and hands
    /// the estimate to the localizer for the next window.
    void learnGainOffset(std::span<const BeaconReading> readings);

    std::unique_ptr<PositioningEngine> m_engine;
    FusionOptions m_opts;
    StepDetector m_steps;
    std::optional<WalkableIndex> m_index;
    std::optional<EnvGate> m_env;
    std::optional<double> m_originLon;
    std::optional<double> m_originLat;
    std::vector<QString> m_levelIdList;
    std::vector<double> m_levelOrder;

    double m_headingSin = 0;
    double m_headingCos = 0;
    double m_headingT = kNever;
    double m_pendDx = 0;
    double m_pendDy = 0;
    int m_pendSteps = 0;
    std::optional<int64_t> m_lastPedCount;
    double m_lastMotionT = kNever;
    std::optional<double> m_alt;
    double m_altT = kNever;
    std::optional<double> m_altRef;
    std::deque<AltSample> m_altHist;

    int m_shownLevel = -1;
    int m_candLevel = -1;
    int m_candCount = 0;
    int m_shownConfirmed = 0;

    KalmanAxis m_kx;
    KalmanAxis m_ky;
    bool m_kfOn = false;
    double m_kfT = 0;
    std::optional<std::pair<double, double>> m_out;
    double m_outT = 0;
    std::optional<double> m_lastScanT;
    double m_lastHeardT = kNever;
    std::optional<PositionEstimate> m_lastRaw;
    int m_lastBeacons = 0;
    double m_gpsUsedT = kNever;
    Mode m_mode = Mode::None;
    std::optional<FusedEstimate> m_estimate;
    std::vector<double> m_beaconWeights;
    GainOffsetEstimator m_gain; ///< kept across reset(): the phone stays the same
    std::vector<int> m_gainPoints; ///< working list of the points scored for the gain offset
    std::vector<bool> m_isConn;
    std::deque<GateEntry> m_gateHist;
    double m_catchUntil = kNever;
    double m_catchMps = 0; ///< speed limit of the output until m_catchUntil
    bool m_glide = false; ///< that period is a glide between GPS and beacons
    double m_lastNearConnT = kNever;
    std::deque<int> m_levelVotes;
    double m_lastGatedT = kNever;

    bool m_inLift = false;
    int m_liftShaft = -1;
    double m_liftEnterT = kNever;
    int m_liftEnterLevel = -1;
    double m_liftExitT = kNever;
    double m_liftGraceUntil = kNever;
    bool m_liftHint = false;
    std::deque<AltSample> m_altRaw;
    std::deque<StepEntry> m_stepHist;
    std::deque<RssiEntry> m_rssiHist;
    std::optional<double> m_collapseSince;
    std::deque<AwayEntry> m_awayHist;
    std::optional<double> m_vertSince;
    int m_vertDir = 0;
    std::optional<double> m_stillSince;
    double m_lastVertT = kNever;
    bool m_vertMoving = false;
    bool m_vertStopped = true;
    int m_liftEntries = 0;
    int m_reacquisitions = 0;

    std::vector<double> m_shiftScratch; // reused by every belief shift
};

} // namespace qvn
