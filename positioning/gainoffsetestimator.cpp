// SPDX-License-Identifier: MIT
#include "positioning/gainoffsetestimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// A candidate that explains a window worse than the best by more than this (in natural log
// units) is simply bad: capping keeps every score finite, so one odd window cannot rule a
// candidate out for good.
constexpr double kWorstWindow = -50;

double logAddExp(double a, double b)
{
    if (a == -std::numeric_limits<double>::infinity())
        return b;
    const double hi = std::max(a, b);
    return hi + std::log1p(std::exp(std::min(a, b) - hi));
}

} // namespace

GainOffsetEstimator::GainOffsetEstimator()
    : m_score(size_t(kCandidates), 0.0)
    , m_window(size_t(kCandidates), 0.0)
    , m_point(size_t(kCandidates), 0.0)
{
}

double GainOffsetEstimator::addWindow(
    const LocalizerBundle &bundle, std::span<const BeaconReading> readings, std::span<const int> around)
{
    m_heard.clear();
    const auto &index = bundle.beaconIndex();
    for (const BeaconReading &r : readings) {
        if (!(r.rssi < 0) || !std::isfinite(r.rssi))
            continue;
        const auto it = index.constFind(r.key);
        if (it == index.constEnd() || *it < 0 || *it >= bundle.b())
            continue;
        const int j = *it;
        const auto same
            = std::find_if(m_heard.begin(), m_heard.end(), [j](const auto &h) { return h.first == j; });
        if (same != m_heard.end())
            same->second = r.rssi; // the later reading of a beacon counts, as in the localizer
        else
            m_heard.emplace_back(j, r.rssi);
    }
    if (int(m_heard.size()) < kMinHeard)
        return m_offsetDb;

    const double none = -std::numeric_limits<double>::infinity();
    std::fill(m_window.begin(), m_window.end(), none);
    int used = 0;
    for (const int i : around) {
        if (i < 0 || i >= bundle.n())
            continue;
        scorePoint(bundle, i, m_point);
        for (size_t c = 0; c < m_window.size(); ++c)
            m_window[c] = logAddExp(m_window[c], m_point[c]);
        ++used;
    }
    const double best = *std::max_element(m_window.begin(), m_window.end());
    if (used == 0 || !std::isfinite(best))
        return m_offsetDb;

    for (size_t c = 0; c < m_score.size(); ++c) {
        const double w = std::isnan(m_window[c]) ? kWorstWindow : std::max(m_window[c] - best, kWorstWindow);
        m_score[c] = kMemory * m_score[c] + w;
    }
    const double top = *std::max_element(m_score.begin(), m_score.end());
    for (double &s : m_score)
        s -= top;
    ++m_windows;
    if (m_windows >= kMinWindows)
        m_offsetDb += std::clamp(targetDb() - m_offsetDb, -kMaxStepDb, kMaxStepDb);
    return m_offsetDb;
}

double GainOffsetEstimator::targetDb() const
{
    // The scores are log-likelihoods relative to the best (0): their softmax weighs the
    // candidates, and the weighted mean moves smoothly where two neighbours score alike.
    double sum = 0;
    double weighted = 0;
    for (size_t c = 0; c < m_score.size(); ++c) {
        const double w = std::exp(m_score[c]);
        sum += w;
        weighted += w * double(kMinDb + int(c));
    }
    return sum > 0 ? weighted / sum : 0.0;
}

void GainOffsetEstimator::scorePoint(const LocalizerBundle &bundle, int i, std::span<double> out)
{
    const size_t n = size_t(bundle.n());
    const auto mu = bundle.mu();
    const double sigma = bundle.meta().sigmaDb;
    const double zClamp = bundle.meta().zClamp;
    const bool lut = bundle.usesLUT() && bundle.lutLogmiss() && !bundle.lutDetMinusMiss()->empty()
        && bundle.lutLogmiss()->size() == bundle.lutDetMinusMiss()->size();
    auto strength = [&](double s, int m, int d) {
        const double z = (s - double(d) - double(m)) / sigma;
        return 0.5 * std::min(zClamp, z * z);
    };

    if (!lut) {
        // Full tables: the chance of hearing is per pair and cannot be shifted.
        const auto dmm = bundle.detMinusMiss();
        const double base = bundle.logmissSum()[size_t(i)];
        std::fill(out.begin(), out.end(), base);
        for (const auto &[j, s] : m_heard) {
            const size_t p = size_t(j) * n + size_t(i);
            const double det = p < dmm.size() ? double(dmm[p]) : 0.0;
            for (size_t c = 0; c < out.size(); ++c)
                out[c] += det - strength(s, mu[p], kMinDb + int(c));
        }
        return;
    }

    // LUT rows are indexed by -mu; a phone d dB off hears a beacon of mean mu as mu + d,
    // which is row -mu - d. The bundle's logmissSum holds every beacon's not-heard term at
    // row -mu; each beacon adds how much its term moves from there, which in the flat tail
    // of the table (beacons far away) is nothing: such a beacon is skipped.
    prepareTables(bundle);
    const auto &dmm = *bundle.lutDetMinusMiss();
    const int last = int(dmm.size()) - 1;
    auto row = [last](int m, int d) { return size_t(std::clamp(-m - d, 0, last)); };
    std::fill(out.begin(), out.end(), bundle.logmissSum()[size_t(i)]);
    const size_t candidates = out.size();
    for (size_t j = 0; j < size_t(bundle.b()); ++j) {
        const size_t k = size_t(std::clamp(-int(mu[j * n + size_t(i)]), 0, last));
        if (m_flatRow[k])
            continue;
        const double *shift = m_missShift.data() + k * candidates;
        for (size_t c = 0; c < candidates; ++c)
            out[c] += shift[c];
    }
    for (const auto &[j, s] : m_heard) {
        const int m = mu[size_t(j) * n + size_t(i)];
        for (size_t c = 0; c < candidates; ++c) {
            const int d = kMinDb + int(c);
            out[c] += dmm[row(m, d)] - strength(s, m, d);
        }
    }
}

void GainOffsetEstimator::prepareTables(const LocalizerBundle &bundle)
{
    if (m_tablesFor == &bundle)
        return;
    m_tablesFor = &bundle;
    const auto &miss = *bundle.lutLogmiss();
    const int rows = int(miss.size());
    m_missShift.assign(size_t(rows) * size_t(kCandidates), 0.0);
    m_flatRow.assign(size_t(rows), true);
    for (int k = 0; k < rows; ++k) {
        for (int c = 0; c < kCandidates; ++c) {
            const int shifted = std::clamp(k - (kMinDb + c), 0, rows - 1);
            const double v = miss[size_t(shifted)] - miss[size_t(k)];
            m_missShift[size_t(k) * size_t(kCandidates) + size_t(c)] = v;
            if (v != 0)
                m_flatRow[size_t(k)] = false;
        }
    }
}

} // namespace qvn
