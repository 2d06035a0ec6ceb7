// SPDX-License-Identifier: MIT
// FusionEngine: lift mode. A ride starts from at least two of four signs (vertical motion
// on the barometer, the cabin shielding the beacons, the filter near a stop, an outside
// hint); while riding, the position stays at the shaft's stop and only the barometer moves
// the level; the ride ends when the user walks out, the localizer keeps placing the user
// away from the shaft on another served level, or nothing moved vertically for a while.
#include "positioning/fusionengine.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Takes a copy because it sorts. An even count averages the middle two: {2, 4, 6, 10} gives 5.
// Empty input gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

void FusionEngine::setLifts(std::vector<LiftShaft> lifts)
{
    m_opts.lifts = std::move(lifts);
    m_inLift = false;
    // The shaft is an index into the list just replaced, so it must not outlive it; the grace
    // period that uses it ends too.
    m_liftShaft = -1;
    m_liftGraceUntil = kNever;
}

// Least-squares slope of height over time in m/s, positive upwards, over the window ending at the
// newest sample. Nothing comes back when that sample is over 2 s old or the window holds too
// little.
std::optional<double> FusionEngine::verticalRate(double t) const
{
    if (m_altRaw.empty() || t - m_altRaw.back().t > 2)
        return std::nullopt;
    const double newest = m_altRaw.back().t;
    double st = 0, sz = 0;
    int count = 0;
    double oldest = newest;
    for (const AltSample &s : m_altRaw) {
        if (s.t >= newest - m_opts.liftRateWinS) {
            st += s.t;
            sz += s.alt;
            ++count;
            oldest = std::min(oldest, s.t);
        }
    }
    if (count < 2)
        return std::nullopt;
    // Readings of 10.0, 10.5 and 11.0 m at 0, 1 and 2 s have means of 1 s and 10.5 m, giving stz =
    // 1.0, stt = 2 and a rate of 0.5 m/s.
    const double mt = st / count;
    const double mz = sz / count;
    double stz = 0, stt = 0;
    for (const AltSample &s : m_altRaw) {
        if (s.t >= newest - m_opts.liftRateWinS) {
            stz += (s.t - mt) * (s.alt - mz);
            stt += (s.t - mt) * (s.t - mt);
        }
    }
    // A shorter span would turn sensor noise into speed, and samples sharing one time would divide
    // by zero.
    if (newest - oldest < 0.8 || !(stt > 0))
        return std::nullopt;
    return stz / stt;
}

// Returns whether the beacons look shielded and, on the way, updates the vertical motion state.
// liftCandidate and shouldExitLift read that state, so this has to run before them.
bool FusionEngine::liftSignals(std::span<const BeaconReading> usable, double t)
{
    const std::optional<double> rate = verticalRate(t);
    if (rate && std::abs(*rate) >= m_opts.liftVertMps) {
        const int dir = *rate > 0 ? 1 : -1;
        // A change of direction restarts the clock: m_vertMoving needs liftVertS of motion one
        // way.
        if (!m_vertSince || m_vertDir != dir) {
            m_vertSince = t;
            m_vertDir = dir;
        }
        m_stillSince.reset();
        m_vertMoving = t - *m_vertSince >= m_opts.liftVertS;
        m_vertStopped = false;
        m_lastVertT = t;
    } else if (rate && std::abs(*rate) >= m_opts.liftStopMps) {
        // Between the two speeds the cabin counts as neither moving nor stopped, and m_lastVertT
        // is not renewed.
        m_vertSince.reset();
        m_stillSince.reset();
        m_vertMoving = false;
        m_vertStopped = false;
    } else {
        m_vertSince.reset();
        if (!m_stillSince)
            m_stillSince = t;
        m_vertMoving = false;
        // Without a rate it counts as stopped at once; otherwise a ride without barometer data
        // could not end by walking out.
        m_vertStopped = rate ? t - *m_stillSince >= m_opts.liftStopS : true;
    }

    const double k = double(usable.size());
    std::vector<double> strengths;
    strengths.reserve(usable.size());
    for (const BeaconReading &r : usable)
        strengths.push_back(r.rssi);
    std::sort(strengths.begin(), strengths.end(), std::greater<>());
    // An empty scan keeps this very weak level, so silence can count as a drop in strength.
    double c = -110;
    if (!strengths.empty()) {
        const size_t top = std::min<size_t>(3, strengths.size());
        c = 0;
        for (size_t i = 0; i < top; ++i)
            c += strengths[i];
        c /= double(top);
    }

    const int window = std::max(m_opts.liftRssiWin, 1);
    if (int(m_rssiHist.size()) >= std::min(window, 5)) {
        std::vector<double> ns, ms;
        for (const RssiEntry &e : m_rssiHist) {
            ns.push_back(e.n);
            ms.push_back(e.m3);
        }
        const double nMed = median(ns);
        const double mMed = median(ms);
        // The count test needs a median of at least 4 beacons, because with fewer, losing one is
        // already a large share.
        const bool collapse
            = (nMed >= 4 && k <= nMed * m_opts.liftRssiFrac) || c <= mMed - m_opts.liftRssiDropDb;
        if (collapse) {
            if (!m_collapseSince)
                m_collapseSince = t;
            // Returning here keeps shielded scans out of the history, so the medians still
            // describe the time before the drop.
            if (t - *m_collapseSince <= m_opts.liftRssiHoldS)
                return true;
            // Shielded for too long to be a lift: this is the new normal.
            m_rssiHist.clear();
        }
    }
    // Once a collapse ends, the baseline starts over with this scan, and no new collapse is seen
    // until enough scans have gathered again.
    if (m_collapseSince)
        m_rssiHist.clear();
    m_collapseSince.reset();
    m_rssiHist.push_back({ k, c });
    while (int(m_rssiHist.size()) > window)
        m_rssiHist.pop_front();
    return false;
}

int FusionEngine::recentSteps(double t, double windowS, double after) const
{
    int sum = 0;
    for (const StepEntry &s : m_stepHist) {
        // Entries up to 0.5 s ahead of t count, matching the samples a batch applies before its
        // scan. Passing kNever as `after` sets no lower limit.
        if (std::isfinite(s.t) && s.t <= t + 0.5 && t - s.t < windowS && s.t > after)
            sum += s.n;
    }
    return sum;
}

int FusionEngine::liftCandidate(bool sig, double t, double spread) const
{
    // Before the first ride m_liftExitT is minus infinity, so the waiting time counts as passed.
    if (m_shownLevel < 0 || !(t - m_liftExitT >= m_opts.liftReenterS))
        return -1;
    if (motionFresh(t) && recentSteps(t, m_opts.liftStepWinS, kNever) >= m_opts.liftWalkSteps)
        return -1;
    int best = -1;
    double bestD = 0;
    for (int s = 0; s < int(m_opts.lifts.size()); ++s) {
        const LiftStop *stop = liftStop(s, m_shownLevel);
        if (!stop)
            continue;
        // Distance to the edge of the stop's circle, 0 inside it: 5 m from the centre with a
        // radius of 2 m gives 3 m.
        const double d = std::max(0.0, std::hypot(m_kx.p - stop->x, m_ky.p - stop->y) - stop->radiusM);
        if (best < 0 || d < bestD) {
            best = s;
            bestD = d;
        }
    }
    // This limit holds however poor the accuracy is; the nearness test below widens with it.
    if (best < 0 || bestD > m_opts.liftCatchM)
        return -1;
    const double acc = m_estimate ? std::max(spread, m_estimate->accuracyM) : std::max(spread, 0.0);
    const bool near = bestD <= m_opts.liftNearM + 2 * acc;
    const bool vert = motionFresh(t) && m_vertMoving;
    // A fresh barometer must show vertical motion; without one, the filter must be near the stop.
    // Either sign is one vote, so a second is still needed.
    if (baroFresh(t) ? !vert : !near)
        return -1;
    const int votes = int(sig) + int(vert) + int(near) + int(m_liftHint);
    return votes >= 2 ? best : -1;
}

void FusionEngine::enterLift(int shaft, double t)
{
    m_inLift = true;
    if (m_env)
        m_env->forceIndoor(t);
    m_liftShaft = shaft;
    m_liftEnterT = t;
    // Kept so that shouldExitLift can ignore scans that still name the level where the ride began.
    m_liftEnterLevel = m_shownLevel;
    m_awayHist.clear();
    m_gateHist.clear();
    m_candLevel = -1;
    m_candCount = 0;
    ++m_liftEntries;
}

FusedEstimate FusionEngine::liftEstimate(const PositionEstimate &raw, int n, double t)
{
    // The scan's level n only supports or vetoes the barometer here; it never moves the level
    // itself.
    const int k = baroLedLevel(n, t, raw.levelProbability);
    if (k >= 0 && liftStop(m_liftShaft, k)) {
        switchLevel(k);
        // Must follow switchLevel, which zeroes the count. Three is what decideLevel calls
        // confirmed, so stray scans do not easily undo the level.
        m_shownConfirmed = 3;
    }
    const LiftStop *stop = liftStop(m_liftShaft, m_shownLevel);
    // If the shaft has no stop on the shown level, its first stop holds the position; with no
    // stops at all, the filter's own position does.
    if (!stop && m_liftShaft >= 0 && m_liftShaft < int(m_opts.lifts.size())
        && !m_opts.lifts[size_t(m_liftShaft)].stops.empty())
        stop = &m_opts.lifts[size_t(m_liftShaft)].stops.front();
    const double sx = stop ? stop->x : m_kx.p;
    const double sy = stop ? stop->y : m_ky.p;
    restartFilter(sx, sy, m_opts.liftAccM * m_opts.liftAccM, t);
    m_mode = Mode::Ble;
    PositionEstimate meas = raw;
    // Spread and probability have to describe the level shown, not the one the localizer prefers.
    if (n != m_shownLevel && m_shownLevel >= 0)
        meas = estimateOnLevel(m_shownLevel);
    return makeEstimate(raw, FusionSource::Fused, meas.spreadM, meas.levelProbability, t, false);
}

// Call once per scan, after liftSignals: each call that gets past the first checks adds a position
// to m_awayHist.
bool FusionEngine::shouldExitLift(const PositionEstimate &raw, double t)
{
    if (m_liftShaft < 0 || m_liftShaft >= int(m_opts.lifts.size()))
        return true;
    const LiftShaft &shaft = m_opts.lifts[size_t(m_liftShaft)];
    // Also protects the averages below from dividing by zero stops.
    if (shaft.stops.empty())
        return true;
    const bool fresh = motionFresh(t);
    if (m_vertMoving && fresh && recentSteps(t, m_opts.liftStepWinS, m_liftEnterT) >= m_opts.liftWalkSteps)
        return true; // walking while the height changes: stairs, not a lift
    m_awayHist.push_back({ raw.x, raw.y, raw.levelId });
    while (!m_awayHist.empty() && int(m_awayHist.size()) > std::max(m_opts.liftAwayN, 0))
        m_awayHist.pop_front();

    if (m_vertStopped) {
        // Steps taken before entry do not count, so walking into the cabin does not end the ride.
        if (fresh && recentSteps(t, m_opts.liftExitStepWinS, m_liftEnterT) >= m_opts.liftExitSteps)
            return true;
        // The list must be full. With liftAwayN at 0 it is trimmed to nothing and this way out is
        // off.
        if (!m_awayHist.empty() && int(m_awayHist.size()) == m_opts.liftAwayN) {
            const QString &l = m_awayHist.front().levelId;
            double cx = 0, cy = 0;
            for (const LiftStop &s : shaft.stops) {
                cx += s.x;
                cy += s.y;
            }
            cx /= double(shaft.stops.size());
            cy /= double(shaft.stops.size());
            bool away = true;
            if (m_liftEnterLevel >= 0 && size_t(m_liftEnterLevel) < m_levelIdList.size()
                && l == m_levelIdList[size_t(m_liftEnterLevel)])
                away = false;
            away = away && std::any_of(shaft.stops.begin(), shaft.stops.end(), [&](const LiftStop &s) {
                return s.levelId == l;
            });
            double mx = 0, my = 0;
            for (const AwayEntry &e : m_awayHist) {
                const double d = std::hypot(e.x - cx, e.y - cy);
                // Each position must be on the same level and within a band of distances from the
                // mean of the stops.
                away = away && e.levelId == l && d >= m_opts.liftAwayM && d <= m_opts.liftAwayMaxM;
                mx += e.x;
                my += e.y;
            }
            mx /= double(m_awayHist.size());
            my /= double(m_awayHist.size());
            // Root mean square distance from the mean position, so scattered guesses do not end
            // the ride. Two positions 4 m apart give 2 m.
            double s2 = 0;
            for (const AwayEntry &e : m_awayHist)
                s2 += (e.x - mx) * (e.x - mx) + (e.y - my) * (e.y - my);
            if (away && std::sqrt(s2 / double(m_awayHist.size())) <= m_opts.liftAwayConsistM)
                return true;
        }
    }
    // Idle time runs from entry or the last clear vertical motion, whichever is later, and applies
    // even when the cabin does not count as stopped.
    return t - std::max(m_liftEnterT, m_lastVertT) >= m_opts.liftIdleS;
}

// m_liftShaft stays set on purpose: decideLevel needs it during the grace period to ease switches
// to levels this shaft serves.
void FusionEngine::exitLift(double t)
{
    m_inLift = false;
    m_liftExitT = t;
    m_liftGraceUntil = t + m_opts.liftExitGraceS;
    // Scans taken in the cabin must not serve as the baseline for the next ride.
    m_rssiHist.clear();
    m_collapseSince.reset();
    // Starts from the position last shown, if there is one, so the output does not jump on
    // leaving.
    const double x = m_out ? m_out->first : m_kx.p;
    const double y = m_out ? m_out->second : m_ky.p;
    restartFilter(x, y, m_opts.liftAccM * m_opts.liftAccM, t);
    m_gateHist.clear();
    m_levelVotes.clear();
    m_candLevel = -1;
    m_candCount = 0;
    m_catchUntil = t + m_opts.liftExitCatchS;
    m_catchMps = m_opts.catchUpMps;
    m_glide = false;
}

// Matches by level id, not slot. The pointer refers into m_opts.lifts and is valid only until the
// lifts or options are replaced.
const LiftStop *FusionEngine::liftStop(int shaft, int slot) const
{
    if (shaft < 0 || shaft >= int(m_opts.lifts.size()) || slot < 0 || size_t(slot) >= m_levelIdList.size())
        return nullptr;
    for (const LiftStop &s : m_opts.lifts[size_t(shaft)].stops) {
        if (s.levelId == m_levelIdList[size_t(slot)])
            return &s;
    }
    return nullptr;
}

} // namespace qvn
