// SPDX-License-Identifier: MIT
// FusionEngine: the output filter (two KalmanAxis, constant velocity), the reported
// position (snapped to the walkable area, speed-limited) and GPS, blended indoors where
// beacons are weak and driving the filter alone outdoors.
#include "core/geo/metresperdegree.h"
#include "positioning/fusionengine.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

constexpr double kGpsOutputMaxAccM = 100;
constexpr double kNearBuildingReportM = 40;
constexpr double kWalkableSearchM = 60;
// How fast the shown position glides between the beacon position and the GPS position when
// the engine switches between them: quicker than walking, and under 5 m between two outputs a
// second apart, so the dot visibly travels instead of jumping.
constexpr double kSwitchGlideMps = 4.5;

} // namespace

void FusionEngine::restartFilter(double x, double y, double variance, double t)
{
    m_kx = { x, 0, variance, 0, 1 };
    m_ky = { y, 0, variance, 0, 1 };
    m_kfOn = true;
    m_kfT = t;
}

void FusionEngine::startGlide(double t)
{
    // However far apart the two sources are: when they disagree by a hundred metres, one
    // of them is plainly wrong, and a jump would show the wrong one at once, where a glide
    // leaves time for the next few inputs (the gate turning back, the beacons fading) to
    // settle which it is.
    const double d = std::hypot(m_kx.p - m_out->first, m_ky.p - m_out->second);
    // Long enough to close the distance even while the user walks on.
    m_catchUntil = t + std::max(m_opts.catchUpS, d / (kSwitchGlideMps - m_opts.maxSpeedMps / 2));
    m_catchMps = kSwitchGlideMps;
    m_glide = true;
}

void FusionEngine::predictTo(double t, bool still)
{
    const double gap = t - m_kfT;
    if (gap > 2) {
        // After a pause the uncertainty grows at least like walking at gapVelMps.
        const double g = (gap * m_opts.gapVelMps) * (gap * m_opts.gapVelMps);
        for (KalmanAxis *axis : { &m_kx, &m_ky }) {
            if (axis->a < g) {
                axis->a = g;
                axis->b = 0;
            }
        }
    }
    m_kfT = std::max(t, m_kfT);
    const double noise = still ? m_opts.accelNoiseStill : m_opts.accelNoiseWalk;
    const double dt = std::clamp(gap, 0.0, 5.0);
    m_kx.predict(dt, noise * noise);
    m_ky.predict(dt, noise * noise);
}

double FusionEngine::innovation(double x, double y, double r) const
{
    const double ex = x - m_kx.p;
    const double ey = y - m_ky.p;
    return ex * ex / (r + m_kx.a) + ey * ey / (r + m_ky.a);
}

void FusionEngine::softUpdate(double x, double y, double r)
{
    const double d2 = innovation(x, y, r);
    if (d2 > m_opts.gateChi2)
        r *= d2 / m_opts.gateChi2;
    m_kx.update(x, r);
    m_ky.update(y, r);
}

void FusionEngine::gatedUpdate(double t, double x, double y, double r, double rInit)
{
    const double d2 = innovation(x, y, r);
    const bool gated = d2 > m_opts.gateChi2;
    if (int(m_gateHist.size()) >= m_opts.reacqWin && !m_gateHist.empty())
        m_gateHist.pop_front();
    m_gateHist.push_back({ gated, x, y, t });
    if (gated) {
        m_lastGatedT = t;
        int count = 0;
        double mx = 0, my = 0;
        for (const GateEntry &g : m_gateHist) {
            if (g.gated) {
                ++count;
                mx += g.x;
                my += g.y;
            }
        }
        if (count >= m_opts.reacqN && count > 0) {
            mx /= count;
            my /= count;
            double s2 = 0;
            for (const GateEntry &g : m_gateHist) {
                if (g.gated)
                    s2 += (g.x - mx) * (g.x - mx) + (g.y - my) * (g.y - my);
            }
            if (std::sqrt(s2 / count) <= m_opts.reacqConsistM) {
                // The outliers agree with each other: the filter was wrong, not they.
                ++m_reacquisitions;
                restartFilter(x, y, rInit, t);
                m_gateHist.clear();
                m_catchUntil = t + m_opts.catchUpS;
                m_catchMps = m_opts.catchUpMps;
                m_glide = false;
                return;
            }
        }
        r *= d2 / m_opts.gateChi2;
    }
    m_kx.update(x, r);
    m_ky.update(y, r);
}

void FusionEngine::filterScan(
    double t, const Measurement &meas, bool switched, double dtScan, double dx, double dy, int steps)
{
    const double sigma = m_opts.posNoiseFactor * std::max(m_opts.minSpreadM, meas.spreadM);
    const double r = sigma * sigma;
    const bool still = m_steps.stationary(t) && steps == 0;
    const bool gap = t - m_kfT > m_opts.resetGapS;
    if (!m_kfOn || m_mode != Mode::Ble || switched || gap) {
        const bool wasBle = m_mode == Mode::Ble;
        // Back from GPS to the beacons: glide from the last GPS output, unless that was a fix
        // too vague to blend indoors (the first fix of a phone that starts inside claims tens
        // of metres): the beacons know better at once.
        const bool fromGps = m_mode == Mode::Gps && m_out && t - m_outT <= m_opts.resetGapS && m_estimate
            && m_estimate->accuracyM <= m_opts.gpsMaxAccM;
        restartFilter(meas.x, meas.y, r, t);
        // Only a re-initialisation for a level switch keeps the speed limit, so the shown
        // position glides to the new level instead of jumping.
        if (fromGps)
            startGlide(t);
        else if (!m_opts.clampAcrossInit || gap || !wasBle)
            m_out.reset();
        return;
    }
    predictTo(t, still);
    double rPos = r;
    if (still) {
        m_kx.updateVelocity(0, 0.0025);
        m_ky.updateVelocity(0, 0.0025);
        rPos = m_opts.stillRFactor * r;
    } else if (steps > 0 && dtScan > 0 && t - m_headingT < 5) {
        const double rv = std::pow(0.3 * std::hypot(dx, dy) / dtScan + 0.3, 2);
        m_kx.updateVelocity(dx / dtScan, rv);
        m_ky.updateVelocity(dy / dtScan, rv);
    }
    gatedUpdate(t, meas.x, meas.y, rPos, r);
}

double FusionEngine::distToWalkable(double x, double y) const
{
    if (!m_index || m_levelIdList.empty())
        return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    for (int slot = 0; slot < int(m_levelIdList.size()); ++slot) {
        const int j = m_index->nearest(slot, x, y, std::min(best, kWalkableSearchM));
        if (j >= 0)
            best = std::min(best, std::hypot(m_index->px()[size_t(j)] - x, m_index->py()[size_t(j)] - y));
    }
    return best;
}

FusedEstimate FusionEngine::makeEstimate(const std::optional<PositionEstimate> &raw, FusionSource source,
    double spreadM, double levelP, double t, bool gpsOutput)
{
    double x = m_kx.p;
    double y = m_ky.p;
    if (!gpsOutput && !m_inLift && m_index && m_shownLevel >= 0) {
        const int j = m_index->nearest(m_shownLevel, x, y, m_opts.snapMaxM);
        if (j >= 0) {
            const double px = m_index->px()[size_t(j)];
            const double py = m_index->py()[size_t(j)];
            if (std::hypot(px - x, py - y) > m_opts.snapM) {
                x = px;
                y = py;
            }
        }
    }
    if (m_out) {
        const double speed = t < m_catchUntil ? m_catchMps : m_opts.maxSpeedMps;
        // A glide moves at most one second's way per output, also after outputs that paused.
        const double dt = t < m_catchUntil && m_glide ? std::min(t - m_outT, 1.0) : t - m_outT;
        const double lim = speed * std::max(dt, 0.2);
        const double ex = x - m_out->first;
        const double ey = y - m_out->second;
        const double d = std::hypot(ex, ey);
        if (d > lim) {
            x = m_out->first + ex / d * lim;
            y = m_out->second + ey / d * lim;
        }
    }
    m_out = std::make_pair(x, y);
    m_outT = t;

    FusedEstimate e;
    e.x = x;
    e.y = y;
    const double originLon = m_originLon.value_or(0);
    const double originLat = m_originLat.value_or(0);
    e.lon = originLon + geo::MetresPerDegree::dLon(x, originLat);
    e.lat = originLat + geo::kCampusFrameScale.dLat(y);
    const double speed = std::hypot(m_kx.v, m_ky.v);
    e.stationary = m_steps.stationary(t);
    if (t - m_headingT < 5)
        e.heading = std::atan2(m_headingSin, m_headingCos) * 180 / M_PI;
    else if (speed > 0.3)
        e.heading = std::atan2(m_kx.v, m_ky.v) * 180 / M_PI;
    if (e.heading) {
        double h = std::fmod(*e.heading, 360.0);
        if (h < 0)
            h += 360;
        if (h >= 360)
            h = 0;
        e.heading = h;
    }
    double floor = 1.5;
    double spreadTerm = 0;
    if (gpsOutput) {
        e.levelProbability = 0;
        e.spreadM = spreadM;
        e.environment = FusionEnvironment::Outdoor;
        if (m_env && m_engine && m_env->lastDistM() <= kNearBuildingReportM)
            e.nearBuilding = m_engine->bundle().building();
        floor = 3;
    } else {
        if (m_shownLevel >= 0 && size_t(m_shownLevel) < m_levelIdList.size())
            e.levelId = m_levelIdList[size_t(m_shownLevel)];
        if (m_engine)
            e.building = m_engine->bundle().building();
        e.levelProbability = levelP;
        e.spreadM = spreadM;
        e.environment = FusionEnvironment::Indoor;
        spreadTerm = m_inLift ? 0 : m_opts.accSpreadFactor * spreadM;
    }
    e.accuracyM = std::max(floor, std::sqrt(spreadTerm * spreadTerm + (m_kx.a + m_ky.a) / 2));
    e.speedMps = e.stationary ? 0 : speed;
    e.raw = raw;
    e.inLift = m_inLift;
    e.source = source;
    e.t = t;
    m_estimate = e;
    return e;
}

std::optional<FusedEstimate> FusionEngine::addGps(double t, double lat, double lon, double accuracy)
{
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(t) || !(accuracy > 0))
        return std::nullopt;
    if (!m_originLon || !m_originLat) {
        m_originLon = lon;
        m_originLat = lat;
    }
    if (m_inLift)
        return std::nullopt;
    const double x
        = geo::MetresPerDegree::eastCosFirst(lon - *m_originLon, std::cos(geo::radians(*m_originLat)));
    const double y = geo::kCampusFrameScale.north(lat - *m_originLat);
    const double r = accuracy * accuracy;

    bool indoorish = m_engine != nullptr;
    if (m_env) {
        const EnvGate::State state = m_env->gps(t, accuracy, distToWalkable(x, y));
        indoorish = indoorish && state != EnvGate::State::Outdoor;
    }
    if (indoorish && t - m_lastHeardT < m_opts.bleStaleS && m_mode == Mode::Ble) {
        const bool weakScan = m_lastBeacons <= m_opts.gpsBlendMaxBeacons
            || (m_lastRaw && m_lastRaw->spreadM >= m_opts.gpsBlendMinSpreadM);
        if (accuracy > m_opts.gpsMaxAccM || !m_kfOn || !weakScan)
            return std::nullopt;
        predictTo(t, false);
        if (innovation(x, y, r) > m_opts.gateChi2)
            return std::nullopt;
        softUpdate(x, y, r);
        m_gpsUsedT = t;
        const double spread = m_lastRaw ? m_lastRaw->spreadM : accuracy;
        const double levelP = m_lastRaw ? m_lastRaw->levelProbability : 0;
        return makeEstimate(m_lastRaw, FusionSource::Fused, spread, levelP, t, false);
    }
    if (accuracy > kGpsOutputMaxAccM)
        return std::nullopt;
    if (m_mode != Mode::Gps || !m_kfOn || t - m_kfT > m_opts.resetGapS) {
        // Leaving the beacons for GPS: the shown position glides from where it was moments
        // ago instead of jumping tens of metres in one output.
        const bool glide = m_mode == Mode::Ble && m_out && t - m_outT <= m_opts.resetGapS;
        m_mode = Mode::Gps;
        restartFilter(x, y, r, t);
        if (glide)
            startGlide(t);
        else
            m_out.reset();
    } else {
        predictTo(t, false);
        softUpdate(x, y, r);
    }
    m_shownLevel = -1;
    return makeEstimate(std::nullopt, FusionSource::Gps, accuracy, 0, t, true);
}

} // namespace qvn
