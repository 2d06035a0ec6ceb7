// SPDX-License-Identifier: MIT
// FusionEngine: feedback into the fingerprint localizer. The belief shift moves the grid
// belief by the steps walked (over a small mixture of directions around the compass
// heading, each share landing on a walkable point of its own level); the reputation learns
// which beacons disagree with the fingerprint around a confidently known position.
#include "positioning/fusionengine.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qvn {

void FusionEngine::shiftBelief(double dx, double dy)
{
    if (!m_engine || !m_index)
        return;
    struct Component
    {
        double dx;
        double dy;
        double w;
    };
    std::vector<Component> components;
    double stay = 1;
    for (const auto &[deg, w] : m_opts.pdrMixture) {
        const double th = deg * M_PI / 180;
        // Clockwise on the map, the way compass offsets turn.
        components.push_back(
            { dx * std::cos(th) + dy * std::sin(th), dy * std::cos(th) - dx * std::sin(th), w });
        stay -= w;
    }
    const WalkableIndex &index = *m_index;
    const auto level = m_engine->bundle().level();
    const double minBelief = m_opts.pdrMinBelief;
    const double snap = m_opts.pdrSnapRadiusM;
    m_engine->transformBelief([&](std::span<double> belief) {
        m_shiftScratch.assign(belief.size(), 0.0);
        std::vector<double> &next = m_shiftScratch;
        for (size_t i = 0; i < belief.size(); ++i) {
            const double u = belief[i];
            if (!(u >= minBelief)) {
                next[i] += u;
                continue;
            }
            next[i] += stay * u;
            const double x = index.px()[i];
            const double y = index.py()[i];
            for (const Component &c : components) {
                const int j = index.nearest(level[i], x + c.dx, y + c.dy, snap);
                next[j >= 0 ? size_t(j) : i] += u * c.w;
            }
        }
        std::copy(next.begin(), next.end(), belief.begin());
    });
}

void FusionEngine::anchorBelief(double x, double y, double sigmaM)
{
    if (!m_engine || !m_index)
        return;
    const WalkableIndex &index = *m_index;
    const double k = -0.5 / (sigmaM * sigmaM);
    m_engine->transformBelief([&](std::span<double> belief) {
        for (size_t i = 0; i < belief.size(); ++i) {
            const double dx = index.px()[i] - x;
            const double dy = index.py()[i] - y;
            belief[i] = std::exp(k * (dx * dx + dy * dy)) + kGpsAnchorFloor;
        }
    });
}

void FusionEngine::updateReputation(
    std::span<const BeaconReading> readings, const FusedEstimate &estimate, double t, double deviceOffsetDb)
{
    for (double &w : m_beaconWeights) {
        if (w < 1)
            w = std::min(w + m_opts.repForgive, 1.0);
    }
    if (!m_index || !m_engine || m_shownLevel < 0)
        return;
    if (estimate.accuracyM > m_opts.repMaxAccM || t - m_lastGatedT < 3 || t < m_catchUntil)
        return;
    std::vector<int> nbhd;
    m_index->within(m_shownLevel, estimate.x, estimate.y, std::max(m_opts.repNbhdM, estimate.accuracyM),
        [&](int i) { nbhd.push_back(i); });
    if (nbhd.empty())
        return;
    const LocalizerBundle &b = m_engine->bundle();
    std::map<int, double> heard;
    for (const BeaconReading &r : readings) {
        if (!(r.rssi < 0))
            continue;
        const auto it = b.beaconIndex().constFind(r.key);
        if (it != b.beaconIndex().constEnd() && *it >= 0 && *it < b.b())
            heard[*it] = r.rssi;
    }
    const auto mu = b.mu();
    const size_t n = size_t(b.n());
    for (const auto &[beacon, rssi] : heard) {
        const double v = rssi - deviceOffsetDb;
        int lo = 127;
        int hi = -128;
        for (int i : nbhd) {
            const int m = mu[size_t(beacon) * n + size_t(i)];
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        const double consistent = (lo - m_opts.repResidDb <= v && v <= hi + m_opts.repResidDb) ? 1.0 : 0.0;
        double &w = m_beaconWeights[size_t(beacon)];
        w += m_opts.repAlpha * (consistent - w);
        if (w < m_opts.repMin)
            w = m_opts.repMin;
    }
}

void FusionEngine::learnGainOffset(std::span<const BeaconReading> readings)
{
    // Only where the filter holds a position on a level: in a lift the cabin's shielding is
    // not the phone's gain, and without a position there is no ground to score against.
    if (!m_engine || !m_index || !m_kfOn || m_mode != Mode::Ble || m_inLift || m_shownLevel < 0)
        return;
    m_gainPoints.clear();
    m_index->within(m_shownLevel, m_kx.p, m_ky.p, kGainRadiusM, [&](int i) { m_gainPoints.push_back(i); });
    // A dense survey grid puts hundreds of points in the disc; an even sample of them scores
    // the offset as well and keeps the scan's cost bounded.
    if (m_gainPoints.size() > kGainMaxPoints) {
        const size_t stride = (m_gainPoints.size() + kGainMaxPoints - 1) / kGainMaxPoints;
        size_t kept = 0;
        for (size_t k = 0; k < m_gainPoints.size(); k += stride)
            m_gainPoints[kept++] = m_gainPoints[k];
        m_gainPoints.resize(kept);
    }
    const double learnt = m_gain.addWindow(m_engine->bundle(), readings, m_gainPoints);
    const double margin = m_gain.windows() >= GainOffsetEstimator::kMinWindows ? kGainMarginDb : 0.0;
    // The phone's gain moves both what it reads and how often it hears at all.
    m_engine->setDeviceOffsetDb(learnt + margin);
    m_engine->setHearingOffsetDb(learnt + margin);
    // Where the offset is heading, for the localizer to prepare: two windows on at the
    // learner's pace, or the first value it will take once it has scored enough windows.
    const bool settled = m_gain.windows() >= GainOffsetEstimator::kMinWindows;
    const double step = (settled ? 2 : 1) * GainOffsetEstimator::kMaxStepDb;
    m_engine->setHearingOffsetAheadDb(
        learnt + std::clamp(m_gain.targetDb() - learnt, -step, step) + kGainMarginDb);
}

} // namespace qvn
