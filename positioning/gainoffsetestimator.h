// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/beaconreading.h"
#include "positioning/localizerbundle.h"

#include <span>
#include <vector>

namespace qvn {

/// Learns how much weaker (or stronger) this phone hears the beacons than the phone that
/// surveyed the bundle, from the beacon windows themselves.
///
/// Phones differ by several dB in gain, and a bag or a body around the phone adds to that.
/// Left at 0 dB the localizer explains a weak phone by placing it farther from the beacons,
/// typically in the rooms beside the corridor it walks. The position cannot teach the offset
/// either: a belief shaped under one offset always fits that offset best. So every candidate
/// offset (whole dB from `kMinDb` to `kMaxDb`) is scored against the same neutral ground: the
/// points around where the caller believes the phone to be, equally weighted, with both the
/// strength and the chance of hearing each beacon shifted by the candidate (a weak phone also
/// hears fewer beacons). The scores of the windows add up with a fading memory, and the
/// estimate follows the best-scoring offsets no faster than `kMaxStepDb` per window.
///
/// With full tables instead of a LUT, the chance of hearing cannot be shifted and only the
/// strength is. Units: dB, the sign of `PositioningEngine::deviceOffsetDb` (negative: the
/// phone hears weaker). Deterministic; bounded memory (one score per candidate); not
/// thread-safe: one owner calls it from its serial context.
class GainOffsetEstimator
{
public:
    static constexpr int kMinDb = -16;
    static constexpr int kMaxDb = 4;
    /// Windows scored before the estimate leaves 0.
    static constexpr int kMinWindows = 8;
    /// Largest change of the estimate per window (dB).
    static constexpr double kMaxStepDb = 0.5;
    /// Share of the accumulated scores kept from one window to the next.
    static constexpr double kMemory = 0.97;
    /// Fewest bundle beacons a window must hear to be scored.
    static constexpr int kMinHeard = 2;

    GainOffsetEstimator();

    /// Scores one window of `bundle` readings against the points `around` (indexes into the
    /// bundle; indexes out of range are skipped). Windows hearing fewer than `kMinHeard` of
    /// the bundle's beacons, or with no usable point, change nothing. Returns the estimate.
    double addWindow(
        const LocalizerBundle &bundle, std::span<const BeaconReading> readings, std::span<const int> around);

    /// The current estimate in dB, within [kMinDb, kMaxDb]; 0 until kMinWindows were scored.
    [[nodiscard]] double offsetDb() const { return m_offsetDb; }
    /// Windows scored so far.
    [[nodiscard]] int windows() const { return m_windows; }
    /// Where the accumulated scores point: the mean of the candidates weighted by the
    /// softmax of their scores (the middle of the range before any window).
    [[nodiscard]] double targetDb() const;

private:
    static constexpr int kCandidates = kMaxDb - kMinDb + 1;

    void scorePoint(const LocalizerBundle &bundle, int i, std::span<double> out);
    /// Per LUT row: how far the not-heard term moves for each candidate, and whether it does
    /// not move at all. Rebuilt when another bundle object comes in.
    void prepareTables(const LocalizerBundle &bundle);

    std::vector<double> m_score; ///< accumulated per candidate, best = 0
    std::vector<double> m_window; ///< this window's log-likelihood per candidate
    std::vector<double> m_point; ///< one point's log-likelihood per candidate
    std::vector<std::pair<int, double>> m_heard; ///< beacon index, strength
    const LocalizerBundle *m_tablesFor = nullptr;
    std::vector<double> m_missShift; ///< rows × candidates
    std::vector<bool> m_flatRow;
    double m_offsetDb = 0;
    int m_windows = 0;
};

} // namespace qvn
