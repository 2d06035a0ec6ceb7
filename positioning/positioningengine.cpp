// SPDX-License-Identifier: MIT
#include "positioning/positioningengine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qvn {

PositioningEngine::PositioningEngine(LocalizerBundle::Ptr bundle)
    : m_bundle(std::move(bundle))
{
    const size_t n = size_t(m_bundle->n());
    m_belief.assign(n, 1.0 / double(n));
    m_prior.assign(n, 0.0);
    m_ll.assign(n, 0.0);
    m_scratch.assign(n, 0.0);
    m_heard.assign(size_t(m_bundle->b()), std::numeric_limits<double>::quiet_NaN());
    m_heardList.reserve(size_t(m_bundle->b()));
}

void PositioningEngine::reset()
{
    std::fill(m_belief.begin(), m_belief.end(), 1.0 / double(m_belief.size()));
    m_stepCount = 0;
}

PositionEstimate PositioningEngine::step(
    std::span<const BeaconReading> readings, std::span<const double> weights)
{
    predict();
    likelihood(readings, weights);
    update();
    ++m_stepCount;
    return estimate();
}

void PositioningEngine::predict()
{
    const LocalizerBundle &b = *m_bundle;
    const auto indptr = b.tIndptr();
    const auto indices = b.tIndices();
    const auto data = b.tData();
    const size_t n = m_prior.size();
    const double u = b.meta().uniformMix;
    const double floor = u / double(n);
    const double keep = 1.0 - u;
    for (size_t i = 0; i < n; ++i) {
        double sum = 0;
        // The loader guarantees rows within [0, nnz] and non-decreasing; the min() keeps the
        // read in bounds even for a bundle built some other way.
        const size_t end = std::min<size_t>(indptr[i + 1], indices.size());
        for (size_t k = indptr[i]; k < end; ++k)
            sum += m_belief[indices[k]] * double(data[k]);
        m_prior[i] = floor + keep * sum;
    }
}

void PositioningEngine::likelihood(std::span<const BeaconReading> readings, std::span<const double> weights)
{
    const LocalizerBundle &b = *m_bundle;
    const int shift = prepareHearingShift();
    const auto logmissSum = missSums(shift);
    std::copy(logmissSum.begin(), logmissSum.end(), m_ll.begin());
    const size_t n = m_ll.size();
    const auto mu = b.mu();

    const size_t weighted = std::min(size_t(b.b()), weights.size());
    for (size_t j = 0; j < weighted; ++j) {
        const double v = 1.0 - weights[j];
        if (v <= 0) // NaN weights pass on purpose: they poison the window, which then resets
            continue;
        const int8_t *muRow = mu.data() + j * n;
        if (b.usesLUT()) {
            const double *lutMiss = b.lutLogmiss()->data();
            const int last = int(b.lutLogmiss()->size()) - 1;
            for (size_t i = 0; i < n; ++i)
                m_ll[i] -= v * lutMiss[shift != 0 ? std::clamp(-muRow[i] - shift, 0, last) : -muRow[i]];
        } else {
            const float *miss = b.logmiss().data() + j * n;
            for (size_t i = 0; i < n; ++i)
                m_ll[i] -= v * double(miss[i]);
        }
    }

    m_heardList.clear();
    const auto &index = b.beaconIndex();
    for (const BeaconReading &reading : readings) {
        if (!(reading.rssi < 0))
            continue;
        const auto it = index.constFind(reading.key);
        if (it == index.constEnd())
            continue;
        const int j = it.value();
        if (std::isnan(m_heard[size_t(j)]))
            m_heardList.push_back(j);
        m_heard[size_t(j)] = reading.rssi;
    }
    std::sort(m_heardList.begin(), m_heardList.end());
    for (const int j : m_heardList) {
        const double r = m_heard[size_t(j)] - m_deviceOffsetDb;
        const double w = size_t(j) < weights.size() ? weights[size_t(j)] : 1.0;
        if (b.usesLUT())
            heardLut(j, r, w, shift);
        else
            heardFull(j, r, w);
        m_heard[size_t(j)] = std::numeric_limits<double>::quiet_NaN();
    }
}

void PositioningEngine::heardFull(int j, double r, double w)
{
    const LocalizerBundle &b = *m_bundle;
    const size_t n = m_ll.size();
    const int8_t *muRow = b.mu().data() + size_t(j) * n;
    const float *dmm = b.detMinusMiss().data() + size_t(j) * n;
    const double sigma = b.meta().sigmaDb;
    const double zClamp = b.meta().zClamp;
    // mu is a signed byte, so the strength term takes at most 256 values: compute each once
    // (the same expression, so the same bits as per point) and look it up per point.
    std::array<double, 256> penalty;
    for (int m = -128; m < 128; ++m) {
        const double z = (r - double(m)) / sigma;
        penalty[size_t(m + 128)] = 0.5 * std::min(zClamp, z * z);
    }
    if (w == 1.0) {
        for (size_t i = 0; i < n; ++i)
            m_ll[i] += double(dmm[i]) - penalty[size_t(muRow[i] + 128)];
    } else {
        for (size_t i = 0; i < n; ++i)
            m_ll[i] += w * (double(dmm[i]) - penalty[size_t(muRow[i] + 128)]);
    }
}

int PositioningEngine::hearingShift() const
{
    const LocalizerBundle &b = *m_bundle;
    if (!b.usesLUT() || !std::isfinite(m_hearingOffsetDb))
        return 0;
    const double rows = double(b.lutLogmiss()->size());
    return int(std::lround(std::clamp(m_hearingOffsetDb, -rows, rows)));
}

int PositioningEngine::prepareHearingShift()
{
    const int wanted = hearingShift();
    size_t budget = m_missSumBudget;
    if (missSumsReady(wanted)) {
        m_servedShift = wanted;
    } else {
        // A build under way for another shift is finished first when applying it brings the
        // step closer to the wanted shift: a gain still being learnt moves on before a build
        // of a large bundle completes, and starting over each time would never arrive.
        MissSums *sums = findMissSums(wanted);
        if (!sums) {
            for (MissSums &other : m_missSums) {
                if (other.built > 0 && other.built < other.sums.size() && other.shift != m_servedShift
                    && std::abs(other.shift - wanted) < std::abs(m_servedShift - wanted))
                    sums = &other;
            }
        }
        if (!sums)
            sums = &missSumsSlot(wanted, wanted);
        budget -= std::min(budget, buildMissSums(*sums, budget));
        if (sums->built == sums->sums.size())
            m_servedShift = sums->shift;
    }
    // Spare pairs prepare the whole dB on either side of the applied one (the nearer to the
    // offset first), so that a crossing finds its sums complete. An offset wandering within
    // its whole dB builds nothing more; one never set (exactly 0) prepares nothing.
    if (budget == 0 || m_servedShift != wanted || !m_bundle->usesLUT()
        || (m_hearingOffsetDb == 0 && !std::isfinite(m_hearingOffsetAheadDb)))
        return m_servedShift;
    const int nearer = m_hearingOffsetDb > wanted ? wanted + 1 : wanted - 1;
    const double rows = double(m_bundle->lutLogmiss()->size());
    const int ahead = std::isfinite(m_hearingOffsetAheadDb)
        ? int(std::lround(std::clamp(m_hearingOffsetAheadDb, -rows, rows)))
        : wanted;
    for (const int side : { ahead, nearer, 2 * wanted - nearer }) {
        if (budget == 0 || missSumsReady(side))
            continue;
        MissSums *sums = findMissSums(side);
        budget -= std::min(budget, buildMissSums(sums ? *sums : missSumsSlot(side, wanted), budget));
    }
    return m_servedShift;
}

bool PositioningEngine::missSumsReady(int shift) const
{
    if (shift == 0)
        return true;
    return std::any_of(m_missSums.begin(), m_missSums.end(), [shift](const MissSums &s) {
        return s.shift == shift && !s.sums.empty() && s.built == s.sums.size();
    });
}

PositioningEngine::MissSums *PositioningEngine::findMissSums(int shift)
{
    for (MissSums &s : m_missSums) {
        if (s.shift == shift && !s.sums.empty())
            return &s;
    }
    return nullptr;
}

PositioningEngine::MissSums &PositioningEngine::missSumsSlot(int shift, int around)
{
    if (MissSums *own = findMissSums(shift))
        return *own;
    // Never the slot the applied shift reads; an unused one, else the one farthest from
    // `around`, the whole dB the offset is at.
    MissSums *slot = nullptr;
    const auto distance
        = [around](const MissSums &s) { return s.sums.empty() ? 1 << 20 : std::abs(s.shift - around); };
    for (MissSums &s : m_missSums) {
        const bool serving = s.shift == m_servedShift && !s.sums.empty();
        if (!serving && (!slot || distance(s) > distance(*slot)))
            slot = &s;
    }
    slot->shift = shift;
    slot->built = 0;
    slot->sums.resize(m_ll.size());
    return *slot;
}

size_t PositioningEngine::buildMissSums(MissSums &target, size_t budget)
{
    // The whole-dB sums change only now and then: the bundle's own sums plus how much each
    // pair's not-heard term moves (a table of at most 256 rows per shift), added beacon by
    // beacon in the bundle's order, over as many points as the budget allows.
    const LocalizerBundle &b = *m_bundle;
    const size_t n = target.sums.size();
    const size_t beacons = size_t(b.b());
    const size_t points = beacons == 0 ? n : std::max<size_t>(1, budget / beacons);
    const size_t first = target.built;
    const size_t end = std::min(n, first + points);
    if (first >= end)
        return 0;
    const auto &miss = *b.lutLogmiss();
    const int last = int(miss.size()) - 1;
    std::array<double, 256> delta {};
    for (int row = 0; row <= std::min(last, 255); ++row)
        delta[size_t(row)] = miss[size_t(std::clamp(row - target.shift, 0, last))] - miss[size_t(row)];
    const auto base = b.logmissSum();
    double *sums = target.sums.data();
    std::copy(base.begin() + ptrdiff_t(first), base.begin() + ptrdiff_t(end), sums + first);
    const auto mu = b.mu();
    for (size_t j = 0; j < beacons; ++j) {
        const int8_t *row = mu.data() + j * n;
        for (size_t i = first; i < end; ++i)
            sums[i] += delta[uint8_t(-row[i])];
    }
    target.built = end;
    return (end - first) * beacons;
}

std::span<const double> PositioningEngine::missSums(int shift) const
{
    if (shift != 0) {
        for (const MissSums &s : m_missSums) {
            if (s.shift == shift && !s.sums.empty() && s.built == s.sums.size())
                return s.sums;
        }
    }
    return m_bundle->logmissSum();
}

void PositioningEngine::heardLut(int j, double r, double w, int shift)
{
    const LocalizerBundle &b = *m_bundle;
    const size_t n = m_ll.size();
    const int8_t *muRow = b.mu().data() + size_t(j) * n;
    const auto &lutDmm = *b.lutDetMinusMiss();
    const double sigma = b.meta().sigmaDb;
    const double zClamp = b.meta().zClamp;
    // One table per heard beacon: row k holds the term for mu = -k. The scratch array is
    // at least as long as the table only when size ≤ n, so use a local buffer otherwise.
    const size_t rows = lutDmm.size();
    double *table = rows <= m_scratch.size() ? m_scratch.data() : nullptr;
    std::vector<double> own;
    if (!table) {
        own.resize(rows);
        table = own.data();
    }
    const int last = int(rows) - 1;
    for (size_t k = 0; k < rows; ++k) {
        const double z = (r + double(k)) / sigma;
        // Row k is mu = -k; the phone hears that beacon as one of mean mu + shift.
        const double det = lutDmm[shift != 0 ? size_t(std::clamp(int(k) - shift, 0, last)) : k];
        const double t = det - 0.5 * std::min(zClamp, z * z);
        table[k] = w != 1.0 ? t * w : t;
    }
    for (size_t i = 0; i < n; ++i)
        m_ll[i] += table[-muRow[i]];
}

void PositioningEngine::update()
{
    double m = -std::numeric_limits<double>::infinity();
    for (const double v : m_ll) {
        if (v > m)
            m = v;
    }
    const size_t n = m_belief.size();
    for (size_t i = 0; i < n; ++i)
        m_belief[i] = m_prior[i] * std::exp(m_ll[i] - m);
    normalise(m_belief);
}

void PositioningEngine::normalise(std::vector<double> &values)
{
    double sum = 0;
    for (const double v : values)
        sum += v;
    if (sum > 0 && std::isfinite(sum)) {
        const double scale = 1.0 / sum;
        for (double &v : values)
            v *= scale;
    } else {
        std::fill(values.begin(), values.end(), 1.0 / double(values.size()));
    }
}

PositionEstimate PositioningEngine::estimate() const
{
    const LocalizerBundle &b = *m_bundle;
    const auto level = b.level();
    const size_t n = m_belief.size();

    std::array<double, 256> mass {}; // level slots are bytes
    for (size_t i = 0; i < n; ++i)
        mass[level[i]] += m_belief[i];
    int chosen = 0;
    for (int s = 1; s < b.levelSlots(); ++s) {
        if (mass[size_t(s)] > mass[size_t(chosen)])
            chosen = s;
    }

    int anchor = -1;
    for (size_t i = 0; i < n; ++i) {
        if (level[i] == chosen && (anchor < 0 || m_belief[i] > m_belief[size_t(anchor)]))
            anchor = int(i);
    }
    if (anchor < 0)
        anchor = 0;
    const double x0 = b.x(anchor);
    const double y0 = b.y(anchor);
    const double r2 = b.meta().estRadiusM * b.meta().estRadiusM;

    double w = 0, sx = 0, sy = 0;
    const auto inWindow = [&](size_t i) {
        const double dx = b.x(int(i)) - x0;
        const double dy = b.y(int(i)) - y0;
        return level[i] == chosen && dx * dx + dy * dy < r2;
    };
    for (size_t i = 0; i < n; ++i) {
        if (inWindow(i)) {
            w += m_belief[i];
            sx += m_belief[i] * b.x(int(i));
            sy += m_belief[i] * b.y(int(i));
        }
    }
    PositionEstimate e;
    e.x = x0;
    e.y = y0;
    if (w > 0) {
        e.x = sx / w;
        e.y = sy / w;
        double spread = 0;
        for (size_t i = 0; i < n; ++i) {
            if (inWindow(i)) {
                const double dx = b.x(int(i)) - e.x;
                const double dy = b.y(int(i)) - e.y;
                spread += m_belief[i] * (dx * dx + dy * dy);
            }
        }
        e.spreadM = std::sqrt(spread / w);
    }
    e.levelId = b.levelIdForSlot(chosen);
    std::tie(e.lon, e.lat) = b.frame().toLonLat(e.x, e.y);
    e.levelProbability = mass[size_t(chosen)];
    e.building = b.building();
    return e;
}

} // namespace qvn
