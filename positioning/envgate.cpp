// SPDX-License-Identifier: MIT
#include "positioning/envgate.h"

#include <algorithm>

namespace qvn {

// Decides between indoor and outdoor from two inputs: gps() stores weighted fixes, scan() stores
// when beacons were last heard or very strong, and both then run update(). That method turns the
// stored times into conditions and makes at most one transition per call. Times should not run
// backwards, since windows and hold timers are plain differences.
EnvGate::EnvGate(EnvGateOptions options)
    : m_opts(options)
{
}

EnvGate::State EnvGate::gps(double t, double accuracy, double distIndoor)
{
    if (accuracy > 0 && accuracy <= m_opts.gpsGoodAccM) {
        // With the defaults, an accuracy of 8 m gives max(12, 6), so the fix must lie more than 12
        // m away.
        const bool out = distIndoor > std::max(m_opts.outsideMarginM, accuracy * m_opts.outsideAccFactor);
        m_fixes.push_back({ t, 1.0 / (accuracy * accuracy), out });
        m_lastDistM = distIndoor;
        if (distIndoor <= m_opts.nearBuildingM)
            m_lastNearT = t;
    }
    return update(t);
}

EnvGate::State EnvGate::scan(double t, int heard, double maxRssi)
{
    if (heard >= m_opts.bleMinHeard)
        m_lastHeardT = t;
    if (heard > 0 && maxRssi >= double(m_opts.bleVeryStrongDbm))
        m_lastStrongT = t;
    return update(t);
}

bool EnvGate::outdoorEvidence(double t)
{
    while (!m_fixes.empty() && t - m_fixes.front().t > m_opts.gpsWinS)
        m_fixes.pop_front();
    if (int(m_fixes.size()) < m_opts.gpsMinFixes || m_fixes.empty()
        || t - m_fixes.back().t > m_opts.gpsStaleS)
        return false;
    double w = 0;
    double o = 0;
    // Precise fixes dominate the share: one at 4 m accuracy weighs 1/16, four times one at 8 m
    // with 1/64.
    for (const Fix &f : m_fixes) {
        w += f.w;
        if (f.out)
            o += f.w;
    }
    return w > 0 && o / w >= m_opts.outsideShare;
}

EnvGate::State EnvGate::update(double t)
{
    const bool e = outdoorEvidence(t);
    const bool v = t - m_lastStrongT <= m_opts.bleVetoS;
    if (e && !v) {
        if (!m_outSince)
            m_outSince = t;
    } else {
        m_outSince.reset();
    }
    if (e) {
        m_noOutSince.reset();
    } else if (!m_noOutSince) {
        m_noOutSince = t;
    }
    const bool h = t - m_lastHeardT <= m_opts.bleRecentS;
    const bool n = t - m_lastNearT <= m_opts.nearBuildingRecentS;
    // The dereference relies on the block above, which fills m_noOutSince whenever e is false.
    const bool q = !e && t - *m_noOutSince >= m_opts.indoorNoGpsS;

    switch (m_state) {
    case State::Unknown:
        if (e && !v)
            m_state = State::Outdoor;
        else if (h)
            m_state = State::Indoor;
        break;
    case State::Indoor:
        if (e && !v && t - *m_outSince >= m_opts.outdoorHoldS)
            m_state = State::Outdoor;
        break;
    case State::Outdoor: {
        // Without recent beacons it stays outdoor. Against GPS evidence it takes both a very
        // strong beacon and a recent fix near the building; without evidence, those two together
        // skip the indoorNoGpsS wait.
        bool indoor = false;
        if (!h)
            indoor = false;
        else if (e)
            indoor = v && n;
        else
            indoor = v ? (q || n) : q;
        if (indoor) {
            m_state = State::Indoor;
            m_outSince.reset();
        }
        break;
    }
    }
    return m_state;
}

void EnvGate::reset()
{
    m_state = State::Unknown;
    m_fixes.clear();
    m_lastStrongT = m_lastHeardT = m_lastNearT = kNever;
    m_outSince.reset();
    m_noOutSince.reset();
    m_lastDistM = std::numeric_limits<double>::infinity();
}

void EnvGate::forceIndoor(double t)
{
    m_state = State::Indoor;
    // Restarts the outdoor hold, so evidence gathered before the call cannot end it early.
    m_outSince.reset();
    m_noOutSince = t;
}

const char *EnvGate::stateName(State state)
{
    switch (state) {
    case State::Indoor:
        return "indoor";
    case State::Outdoor:
        return "outdoor";
    case State::Unknown:
        return "unknown";
    }
    return "unknown";
}

} // namespace qvn
