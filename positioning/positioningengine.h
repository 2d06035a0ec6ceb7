// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/beaconreading.h"
#include "positioning/localizerbundle.h"
#include "positioning/positionestimate.h"

#include <array>
#include <limits>
#include <span>
#include <vector>

namespace qvn {

/// The fingerprint localizer: a discrete Bayes filter over a bundle's candidate points.
///
/// Each `step` moves the belief with the bundle's transition matrix (row i gathers what
/// moves into point i), mixes in `uniformMix` of uniform probability, weighs every point by
/// how well it explains the beacons heard and not heard in the window, and renormalises.
/// A heard beacon j with strength s contributes logdet(j,i) − ½·min(z², zClamp) with
/// z = (s − deviceOffsetDb − mu(j,i)) / sigmaDb; an unheard one contributes logmiss(j,i).
///
/// Invariant between calls: `belief()` has n entries, finite, ≥ 0, summing to 1 up to
/// rounding. Not thread-safe: one owner (the fusion engine) calls everything from its own
/// serial context. All working arrays are allocated once here and reused by every step.
class PositioningEngine
{
public:
    /// A new engine with a uniform belief. `bundle` must not be null.
    explicit PositioningEngine(LocalizerBundle::Ptr bundle);

    /// One filter step for a beacon window. `readings` in any order (may be empty; a later
    /// reading of a key replaces an earlier one; strengths ≥ 0 or NaN and unknown keys are
    /// skipped). `weights` per bundle beacon index, any length: missing entries count as 1,
    /// extra ones are ignored; a weight below 1 scales the beacon's whole contribution.
    /// Returns `estimate()` of the new belief.
    PositionEstimate step(std::span<const BeaconReading> readings, std::span<const double> weights = {});

    /// Belief back to uniform, `stepCount` to 0; `deviceOffsetDb` is kept.
    void reset();

    /// Rewrites the belief in place through `op(std::span<double>)` (the span cannot change
    /// the length), then renormalises; a sum that is not positive and finite gives uniform.
    template <typename Op> void transformBelief(Op &&op)
    {
        op(std::span<double>(m_belief));
        normalise(m_belief);
    }

    /// The estimate of the current belief: most likely level (lowest slot on ties), the
    /// belief-weighted mean and spread within estRadiusM of that level's most likely point.
    [[nodiscard]] PositionEstimate estimate() const;

    [[nodiscard]] const LocalizerBundle &bundle() const { return *m_bundle; }
    [[nodiscard]] const LocalizerBundle::Ptr &bundlePtr() const { return m_bundle; }
    [[nodiscard]] std::span<const double> belief() const { return m_belief; }
    [[nodiscard]] int stepCount() const { return m_stepCount; }
    /// Decibels subtracted from every reading before comparing it with the bundle.
    [[nodiscard]] double deviceOffsetDb() const { return m_deviceOffsetDb; }
    void setDeviceOffsetDb(double offset) { m_deviceOffsetDb = offset; }
    /// Decibels by which this phone hears every beacon weaker (negative) or stronger than the
    /// bundle's phone, applied to the chance of hearing: with a LUT, a beacon of mean mu is
    /// heard and missed as one of mean mu + offset (rounded to whole dB, the LUT's rows). A
    /// weak phone misses the beacons near it more often, and without this the misses push
    /// the belief away from them. 0 (the default) leaves the step as described above; full
    /// tables cannot be shifted and ignore it. Kept by `reset()`.
    ///
    /// Each whole dB needs its own not-heard sums (one pass over every point–beacon pair). A
    /// step builds at most `missSumPairsPerStep()` pairs of them, so on a large bundle a new
    /// whole dB takes effect some steps later and the last complete one serves meanwhile;
    /// spare pairs prepare the whole dB the offset is said to be heading for, then those on
    /// either side of the applied one. Three shifts' sums are kept (3 × n doubles). Which shift a step
    /// applies depends only on the offsets set and the steps taken, so the same inputs give the same beliefs.
    [[nodiscard]] double hearingOffsetDb() const { return m_hearingOffsetDb; }
    void setHearingOffsetDb(double offset) { m_hearingOffsetDb = offset; }
    /// Where the hearing offset is heading (dB, say the learner's next values): spare pairs
    /// prepare that whole dB first. NaN (the default) for no idea.
    void setHearingOffsetAheadDb(double ahead) { m_hearingOffsetAheadDb = ahead; }
    /// The whole-dB row shift the last step applied (0 before any step and without a LUT).
    [[nodiscard]] int appliedHearingShift() const { return m_servedShift; }
    /// Most point–beacon pairs of not-heard sums built per step: about 1.5 ms at campus size
    /// (20k points × 300 beacons take two steps, as long as a gain being learnt at its
    /// fastest takes to move a whole dB), which keeps a scan within its budget.
    static constexpr size_t kMissSumPairsPerStep = size_t(3) << 20;
    [[nodiscard]] size_t missSumPairsPerStep() const { return m_missSumBudget; }
    /// At least one point's worth of pairs is built per step whatever the value.
    void setMissSumPairsPerStep(size_t pairs) { m_missSumBudget = pairs; }

private:
    void predict();
    void likelihood(std::span<const BeaconReading> readings, std::span<const double> weights);
    void heardFull(int j, double r, double w);
    void heardLut(int j, double r, double w, int shift);
    /// Whole-dB LUT row shift of the hearing offset; 0 without a LUT.
    [[nodiscard]] int hearingShift() const;

    /// Per point, the not-heard sum of every beacon with its rows shifted by `shift`, built
    /// for points [0, built).
    struct MissSums
    {
        int shift = 0;
        size_t built = 0;
        std::vector<double> sums;
    };
    /// Spends this step's pairs on the sums of the wanted shift (or of the next one) and
    /// returns the shift to apply: the wanted one once its sums are complete.
    int prepareHearingShift();
    [[nodiscard]] bool missSumsReady(int shift) const;
    MissSums *findMissSums(int shift);
    /// The slot to build `shift` in: its own, else one not serving the applied shift, farthest
    /// from `around` (reset).
    MissSums &missSumsSlot(int shift, int around);
    /// Builds up to `budget` pairs (at least one point) of `sums`; returns the pairs used.
    size_t buildMissSums(MissSums &sums, size_t budget);
    [[nodiscard]] std::span<const double> missSums(int shift) const;

    void update();
    static void normalise(std::vector<double> &values);

    LocalizerBundle::Ptr m_bundle;
    double m_deviceOffsetDb = 0;
    double m_hearingOffsetDb = 0;
    std::array<MissSums, 3> m_missSums; ///< shift 0 is the bundle's own and never built
    int m_servedShift = 0;
    double m_hearingOffsetAheadDb = std::numeric_limits<double>::quiet_NaN();
    size_t m_missSumBudget = kMissSumPairsPerStep;
    std::vector<double> m_belief;
    int m_stepCount = 0;
    std::vector<double> m_prior;
    std::vector<double> m_ll;
    std::vector<double> m_scratch;
    std::vector<double> m_heard; ///< per beacon: recorded strength of this window, NaN = not heard
    std::vector<int> m_heardList;
};

} // namespace qvn
