// SPDX-License-Identifier: MIT
// FusionEngine: construction, reset, the sensor intakes and the scan pipeline.
// Level choice, the output filter, lifts and the belief feedback live in the
// fusionengine*.cpp files beside this one.
#include "positioning/fusionengine.h"

#include "positioning/logging.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Fuses beacon scans with motion, compass, barometer and GPS samples into one position estimate.
// The motion, compass and barometer intakes keep state for later: steps and heading build a
// pending displacement, altitudes a smoothed history. addScan() consumes that state: it corrects
// the localizer's belief, runs one localizer step, then passes through lift handling, level choice
// and the output filter. Several early exits return the previous estimate instead. All inputs must
// share one clock, because the freshness tests subtract their times.
FusionEngine::FusionEngine(std::unique_ptr<PositioningEngine> engine, FusionOptions options)
    : m_engine(std::move(engine))
    , m_opts(std::move(options))
{
    init();
}

FusionEngine::FusionEngine(LocalizerBundle::Ptr bundle, FusionOptions options)
    : m_engine(bundle ? std::make_unique<PositioningEngine>(std::move(bundle)) : nullptr)
    , m_opts(std::move(options))
{
    init();
}

void FusionEngine::init()
{
    // Without an engine the level tables, index and gate stay unset; addScan() then returns
    // nothing, while the motion, heading and altitude intakes still work.
    if (!m_engine)
        return;
    const LocalizerBundle &b = m_engine->bundle();
    m_originLon = b.frame().originLon;
    m_originLat = b.frame().originLat;
    m_index.emplace(b.points(), b.level(), 1.0);
    if (m_opts.envGate)
        m_env.emplace(m_opts.envGateOptions);

    // One entry per slot the bundle can name, looked up through its index → id table, so a
    // gap in the level indexes never shifts a later level onto the wrong slot.
    const int slotCount = std::max(b.levelSlots(), 1);
    m_levelIdList.resize(size_t(slotCount));
    m_levelOrder.resize(size_t(slotCount));
    for (int s = 0; s < slotCount; ++s) {
        m_levelIdList[size_t(s)] = b.levelIdForSlot(s);
        // A slot the metadata does not list keeps its own number as its vertical order.
        m_levelOrder[size_t(s)] = double(s);
    }
    for (const LocalizerMeta::Level &level : b.meta().levels) {
        if (level.index < 0 || level.index >= slotCount)
            continue;
        // The table maps an index listed twice to its last entry; the order follows it.
        m_levelOrder[size_t(level.index)] = level.verticalOrder.value_or(double(level.index));
    }

    m_beaconWeights.assign(size_t(b.b()), 1.0);
    m_isConn.assign(size_t(b.n()), false);
    const auto indptr = b.tIndptr();
    const auto indices = b.tIndices();
    const auto level = b.level();
    for (int i = 0; i < b.n(); ++i) {
        // Neighbours of point i sit at indices[indptr[i]] up to, but not including, indptr[i + 1]:
        // with indptr {0, 2, 3}, point 0 owns entries 0 and 1, point 1 owns entry 2. An edge
        // between levels marks both ends as connectors, even if it is listed from one side.
        for (uint32_t e = indptr[size_t(i)]; e < indptr[size_t(i) + 1]; ++e) {
            const uint32_t j = indices[e];
            if (level[size_t(i)] != level[j]) {
                m_isConn[size_t(i)] = true;
                m_isConn[j] = true;
            }
        }
    }
}

// Drops the position, level, lift and scan state. The beacon weights, smoothed heading and
// altitude, and last pedometer total are not touched here, so the next total is still counted
// against the old one.
void FusionEngine::reset()
{
    if (m_engine)
        m_engine->reset();
    m_kfOn = false;
    m_out.reset();
    m_shownLevel = m_candLevel = -1;
    m_candCount = m_shownConfirmed = 0;
    m_gateHist.clear();
    m_levelVotes.clear();
    m_catchUntil = m_lastNearConnT = m_lastGatedT = kNever;
    m_altRef.reset();
    m_lastScanT.reset();
    m_pendDx = m_pendDy = 0;
    m_pendSteps = 0;
    m_mode = Mode::None;
    m_estimate.reset();
    m_inLift = false;
    m_liftShaft = -1;
    m_liftExitT = m_liftGraceUntil = kNever;
    m_rssiHist.clear();
    m_collapseSince.reset();
    m_awayHist.clear();
    if (m_env)
        m_env->reset();
}

std::optional<EnvGate::State> FusionEngine::environment() const
{
    if (!m_env)
        return std::nullopt;
    return m_env->state();
}

void FusionEngine::addAccel(double t, double a)
{
    if (!std::isfinite(t))
        return;
    m_lastMotionT = t;
    // The detector sees each sample, but its steps count only until the first pedometer total
    // arrives; otherwise the same step would be added twice.
    if (m_steps.add(t, a) && !m_lastPedCount)
        addSteps(t, 1);
}

void FusionEngine::addSteps(double t, int count)
{
    if (count <= 0 || !std::isfinite(t))
        return;
    // A sample that arrives late must not move the motion time back.
    m_lastMotionT = std::max(t, m_lastMotionT);
    m_pendSteps += count;
    m_stepHist.push_back({ t, count });
    while (!m_stepHist.empty() && t - m_stepHist.front().t > 10)
        m_stepHist.pop_front();
    // Steps are counted even without a recent heading, but displacement needs one. Headings run
    // clockwise from north, so sine is east: two steps of 0.7 m at 90° add 1.4 m to x and nothing
    // to y.
    if (t - m_headingT < 5) {
        m_pendDx += m_headingSin * m_opts.stepLengthM * count;
        m_pendDy += m_headingCos * m_opts.stepLengthM * count;
    }
}

void FusionEngine::addPedometer(double t, int64_t total)
{
    if (!std::isfinite(t))
        return;
    // The first total is only a baseline, and a falling total becomes a new one: 1000, 1004, 3, 5
    // yields 0, 4, 0 and 2 steps.
    const std::optional<int64_t> previous = m_lastPedCount;
    m_lastPedCount = total;
    // The cap keeps the 64-bit difference within int before the cast.
    if (previous && total > *previous)
        addSteps(t, int(std::min<int64_t>(total - *previous, 1 << 20)));
}

void FusionEngine::addHeading(double t, double deg, double accuracy)
{
    // The accuracy test is written as a negated range so that NaN is refused too.
    if (!std::isfinite(t) || !std::isfinite(deg) || !(accuracy >= 0 && accuracy <= 60))
        return;
    const double rad = deg * M_PI / 180;
    // Blending sine and cosine works across north: 350° and 10° meet at 0°, where averaging the
    // degrees would give 180°.
    const double s = std::sin(rad);
    const double c = std::cos(rad);
    if (t - m_headingT > 5) {
        m_headingSin = s;
        m_headingCos = c;
    } else {
        // Half way towards the new heading, renormalised; opposite headings cancel to zero.
        double vs = m_headingSin + (s - m_headingSin) * 0.5;
        double vc = m_headingCos + (c - m_headingCos) * 0.5;
        double len = std::hypot(vs, vc);
        // Dividing by 1 keeps the zero vector, so steps add no displacement until another heading
        // arrives, instead of spreading NaN.
        if (len == 0)
            len = 1;
        m_headingSin = vs / len;
        m_headingCos = vc / len;
    }
    m_headingT = t;
}

void FusionEngine::addAltitude(double t, double m)
{
    if (!std::isfinite(m) || !std::isfinite(t))
        return;
    // Moves 30% of the way to each new reading, so 10.0 followed by 11.0 gives 10.3. After a gap
    // of more than 10 s the old value says little, and smoothing starts again from the reading.
    if (m_alt && t - m_altT <= 10)
        *m_alt += (m - *m_alt) * 0.3;
    else
        m_alt = m;
    m_altT = t;
    m_altHist.push_back({ t, *m_alt });
    while (!m_altHist.empty() && t - m_altHist.front().t > m_opts.baroLedWinS + 5)
        m_altHist.pop_front();
    m_altRaw.push_back({ t, m });
    while (!m_altRaw.empty() && t - m_altRaw.front().t > 10)
        m_altRaw.pop_front();
}

int FusionEngine::slotOf(const QString &levelId) const
{
    const auto it = std::find(m_levelIdList.begin(), m_levelIdList.end(), levelId);
    return it == m_levelIdList.end() ? -1 : int(it - m_levelIdList.begin());
}

std::optional<FusedEstimate> FusionEngine::addScan(double t, std::span<const BeaconReading> readings)
{
    if (!m_engine)
        return std::nullopt;
    // A window without a usable time would poison every timer; it changes nothing.
    if (!std::isfinite(t))
        return m_estimate;

    std::vector<BeaconReading> usable;
    usable.reserve(readings.size());
    double maxRssi = -std::numeric_limits<double>::infinity();
    for (const BeaconReading &r : readings) {
        // Signal strengths are negative dBm, so zero, positive and NaN values are left out. This
        // list feeds the gate and lift checks; the localizer step still receives the full
        // readings.
        if (r.rssi < 0) {
            usable.push_back(r);
            maxRssi = std::max(maxRssi, r.rssi);
        }
    }

    // The first scan after a reset gets 0, which also rules out the belief shift below.
    const double dtScan = m_lastScanT ? t - *m_lastScanT : 0.0;
    m_lastScanT = t;
    if (!usable.empty())
        m_lastHeardT = t;
    m_lastBeacons = int(usable.size());
    if (m_env)
        m_env->scan(t, int(usable.size()), maxRssi);

    // The pending walk is taken and cleared before any later return, so a displacement belongs to
    // exactly one scan and cannot be applied again.
    const double dx = m_pendDx;
    const double dy = m_pendDy;
    const int stepsTaken = m_pendSteps;
    m_pendDx = m_pendDy = 0;
    m_pendSteps = 0;
    if (m_mode == Mode::Ble && !m_inLift && std::hypot(dx, dy) > 0.05 && dtScan > 0
        && dtScan < m_opts.resetGapS)
        shiftBelief(dx, dy);

    // Outdoors the beacons heard faintly through the walls pull the localizer's belief to
    // wherever they fit best, often the far side of the building or another level; walking
    // back in, the first windows would then drag the dot there. GPS knows better where the
    // phone is until the beacons take over.
    if (m_mode == Mode::Gps && m_kfOn && t - m_kfT <= m_opts.resetGapS)
        anchorBelief(m_kx.p, m_ky.p, std::max(kGpsAnchorMinM, std::sqrt((m_kx.a + m_ky.a) / 2)));

    // Runs after the belief corrections above, so the walked displacement or the GPS anchor
    // already counts in this estimate.
    const PositionEstimate raw
        = m_opts.repOn ? m_engine->step(readings, m_beaconWeights) : m_engine->step(readings);
    m_lastRaw = raw;
    const int n = slotOf(raw.levelId);

    if (!m_opts.lifts.empty() && m_index) {
        const bool sig = liftSignals(usable, t);
        if (!m_inLift && m_kfOn && m_mode == Mode::Ble) {
            const int k = liftCandidate(sig, t, raw.spreadM);
            if (k >= 0)
                enterLift(k, t);
        }
        if (m_inLift) {
            // A scan at the ride's own entry time is not tested for exit. After a real exit,
            // control falls through and this same scan goes on to the normal level choice and
            // filter.
            if (t != m_liftEnterT && shouldExitLift(raw, t))
                exitLift(t);
            if (m_inLift)
                return liftEstimate(raw, n, t);
        }
    }

    // Outdoors the previous estimate stands, but the localizer step has already run, so its belief
    // keeps following the beacons.
    if (m_env && m_env->state() == EnvGate::State::Outdoor && !m_inLift)
        return m_estimate;

    if (t - m_lastHeardT >= m_opts.bleStaleS) {
        // Keep the connector memory alive while the beacons are silent.
        if (m_lastNearConnT >= m_lastHeardT)
            m_lastNearConnT = t;
        return m_estimate;
    }

    appendVote(n, raw.levelProbability);

    bool far = false;
    // Both checks use the filter position from before this scan, so they must precede
    // filterScan().
    if (m_kfOn && m_mode == Mode::Ble) {
        if (m_shownLevel >= 0 && nearConnector(m_shownLevel, m_kx.p, m_ky.p))
            m_lastNearConnT = t;
        far = std::hypot(raw.x - m_kx.p, raw.y - m_ky.p) > m_opts.levelFarM;
    }

    const int k = baroLedLevel(n, t, raw.levelProbability);
    // A level from the barometer takes precedence; the scan-based decision runs only when there is
    // none.
    const bool switched = k >= 0 ? switchLevel(k) : decideLevel(n, far, t, raw.levelProbability);

    Measurement meas { raw.x, raw.y, raw.spreadM, raw.levelProbability };
    // The raw position belongs to another level than the one shown. Feeding it to the filter would
    // pull the dot towards a place on the wrong floor, so the measurement is recomputed from the
    // belief on the shown level.
    if (n != m_shownLevel && m_shownLevel >= 0) {
        const PositionEstimate onLevel = estimateOnLevel(m_shownLevel);
        meas = { onLevel.x, onLevel.y, onLevel.spreadM, onLevel.levelProbability };
    }
    filterScan(t, meas, switched, dtScan, dx, dy, stepsTaken);

    m_mode = Mode::Ble;
    const bool fresh = t - m_lastMotionT < 5 || t - m_altT < 5 || t - m_gpsUsedT < 5;
    const FusionSource source = fresh ? FusionSource::Fused : FusionSource::Ble;
    FusedEstimate out = makeEstimate(raw, source, meas.spreadM, meas.levelProbability, t, false);
    if (m_opts.repOn)
        updateReputation(readings, out, t, m_engine->deviceOffsetDb());
    learnGainOffset(readings);
    return out;
}

std::optional<FusedEstimate> FusionEngine::apply(const FusionSample &sample)
{
    switch (sample.kind) {
    case FusionSample::Kind::Accel:
        addAccel(sample.t, sample.a);
        return std::nullopt;
    case FusionSample::Kind::Heading:
        addHeading(sample.t, sample.deg, sample.accuracy);
        return std::nullopt;
    case FusionSample::Kind::Altitude:
        addAltitude(sample.t, sample.m);
        return std::nullopt;
    case FusionSample::Kind::Pedometer:
        addPedometer(sample.t, sample.total);
        return std::nullopt;
    case FusionSample::Kind::Gps:
        return addGps(sample.t, sample.lat, sample.lon, sample.accuracy);
    }
    return std::nullopt;
}

std::optional<FusedEstimate> FusionEngine::addScan(
    double t, std::span<const BeaconReading> readings, std::span<const FusionSample> samples)
{
    for (const FusionSample &s : samples) {
        // Samples up to half a second past the scan still go in first: for a scan at 12.0, one at
        // 12.4 counts now and one at 12.6 waits for the next.
        if (s.t <= t + 0.5)
            apply(s);
    }
    std::optional<FusedEstimate> result = addScan(t, readings);
    for (const FusionSample &s : samples) {
        // The exact negation of the first test, so each sample is applied once, even one whose
        // time is NaN. Estimates returned by GPS samples are dropped in both loops.
        if (!(s.t <= t + 0.5))
            apply(s);
    }
    return result;
}

std::optional<FusedEstimate> FusionEngine::estimateNewerThan(double lastReportedT) const
{
    // The strict comparison keeps a caller that passes the last time it saw from getting the same
    // estimate twice.
    if (m_estimate && m_estimate->t > lastReportedT)
        return m_estimate;
    return std::nullopt;
}

// Finds the strongest point on the level, then averages the points around it, weighted by belief.
// Limiting the average to that window keeps a second cluster elsewhere on the level from dragging
// the result into the empty space between them.
PositionEstimate FusionEngine::estimateOnLevel(int slot) const
{
    PositionEstimate e;
    if (!m_engine)
        return e;
    const LocalizerBundle &b = m_engine->bundle();
    const auto belief = m_engine->belief();
    const auto level = b.level();
    int peak = -1;
    double mass = 0;
    for (int i = 0; i < b.n(); ++i) {
        if (level[size_t(i)] != slot)
            continue;
        mass += belief[size_t(i)];
        if (peak < 0 || belief[size_t(i)] > belief[size_t(peak)])
            peak = i;
    }
    // No point lies on this slot. Point 0 stands in for the position, the window stays empty, and
    // the fallback below reports the full radius as spread.
    if (peak < 0)
        peak = 0;
    const double px = b.x(peak);
    const double py = b.y(peak);
    const double radius = b.meta().estRadiusM;
    double w = 0, sx = 0, sy = 0;
    auto forWindow = [&](auto &&fn) {
        for (int i = 0; i < b.n(); ++i) {
            if (level[size_t(i)] != slot)
                continue;
            const double dx = b.x(i) - px;
            const double dy = b.y(i) - py;
            if (dx * dx + dy * dy < radius * radius)
                fn(i);
        }
    };
    forWindow([&](int i) {
        w += belief[size_t(i)];
        sx += belief[size_t(i)] * b.x(i);
        sy += belief[size_t(i)] * b.y(i);
    });
    // Beliefs of 0.3 at x = 0 and 0.1 at x = 4 give x = 1 and a spread of sqrt((0.3 × 1 + 0.1 × 9)
    // / 0.4), about 1.73 m. With no belief in the window the division would be undefined, hence
    // the fallback.
    if (w > 0) {
        e.x = sx / w;
        e.y = sy / w;
        double s2 = 0;
        forWindow([&](int i) {
            const double dx = b.x(i) - e.x;
            const double dy = b.y(i) - e.y;
            s2 += belief[size_t(i)] * (dx * dx + dy * dy);
        });
        e.spreadM = std::sqrt(s2 / w);
    } else {
        e.x = px;
        e.y = py;
        e.spreadM = radius;
    }
    const auto [lon, lat] = b.frame().toLonLat(e.x, e.y);
    e.lon = lon;
    e.lat = lat;
    e.levelId = slot >= 0 && size_t(slot) < m_levelIdList.size() ? m_levelIdList[size_t(slot)]
                                                                 : QString::number(slot);
    // The belief of the whole level, not just of the window.
    e.levelProbability = mass;
    e.building = b.building();
    return e;
}

} // namespace qvn
