// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/armapalignment.h"
#include "positioning/planarpoint.h"

#include <optional>
#include <vector>

namespace qvn {

/// Fits the rigid transform that carries AR world-tracking positions onto map positions
/// (campus LocalFrame metres) from anchors collected along one route segment, dropping one
/// outlier when the fit is poor. Not thread-safe: each owner holds its own aligner.
class ARRouteAligner
{
public:
    /// One correspondence: where the phone was in AR and on the map at the same moment.
    struct Pair
    {
        PlanarPoint ar;
        PlanarPoint map;
        double weight = 1; ///< weight in the fit
        double t = 0; ///< caller's time, seconds; stored, never used by the fit
        friend bool operator==(const Pair &, const Pair &) = default;
    };

    ARRouteAligner() = default;

    /// Forgets all anchors; `segment` becomes −1.
    void reset();
    /// Records an anchor. An anchor of another segment starts the set afresh; only the
    /// newest `maxAnchors` are kept.
    void addAnchor(const PlanarPoint &ar, const PlanarPoint &map, double t, int segment, double weight = 1);
    /// Forgets the newest held anchor recorded at time `t` (a confirmation taken back); false
    /// when none is held, e.g. after it aged out or its segment ended.
    bool removeAnchor(double t);
    /// Fits the held anchors of `segment` (plus `soft` when fewer than two are held). One
    /// outlier is dropped when the fit's RMS exceeds half of `outlierM` and the worst
    /// residual exceeds `outlierM`. Nothing when fewer than two pairs, no positive weight or
    /// too short a baseline. `anchors` of the result counts held anchors only.
    [[nodiscard]] std::optional<ARMapAlignment> solve(
        int segment, const std::optional<Pair> &soft = std::nullopt) const;
    /// Weighted least-squares rigid fit of `pairs`; nothing when there is no pair, no
    /// positive total weight, or the AR points spread less than `minBaseline` metres.
    [[nodiscard]] static std::optional<ARMapAlignment> fit(
        const std::vector<Pair> &pairs, double minBaseline);

    [[nodiscard]] const std::vector<Pair> &anchors() const { return m_anchors; }
    [[nodiscard]] int segment() const { return m_segment; }
    [[nodiscard]] int maxAnchors() const { return m_maxAnchors; }
    /// A negative count keeps no anchors.
    void setMaxAnchors(int count) { m_maxAnchors = count; }
    [[nodiscard]] double minBaselineM() const { return m_minBaselineM; }
    void setMinBaselineM(double metres) { m_minBaselineM = metres; }
    [[nodiscard]] double outlierM() const { return m_outlierM; }
    void setOutlierM(double metres) { m_outlierM = metres; }

private:
    std::vector<Pair> m_anchors;
    int m_segment = -1;
    int m_maxAnchors = 6;
    double m_minBaselineM = 2.5;
    double m_outlierM = 3.0;
};

} // namespace qvn
