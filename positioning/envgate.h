// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/envgateoptions.h"

#include <deque>
#include <limits>
#include <optional>

namespace qvn {

/// Inside the loaded building or outdoors? Decided from GPS fixes (their distance to the
/// walkable area, weighted by 1/accuracy²) and beacon scans (heard at all, or very strong).
/// States: unknown (initial), indoor, outdoor; the transition table is "first matching row".
/// Times in seconds on the engine's clock, distances in metres. Not thread-safe: only its
/// fusion engine touches it.
class EnvGate
{
public:
    enum class State { Unknown, Indoor, Outdoor };

    explicit EnvGate(EnvGateOptions options = {});

    /// Records a fix when 0 < accuracy ≤ gpsGoodAccM; `distIndoor` is its distance to the
    /// nearest walkable point of any level. Runs `update(t)` either way.
    State gps(double t, double accuracy, double distIndoor);
    /// Records a scan with `heard` usable readings, the strongest `maxRssi` (−∞ when none).
    State scan(double t, int heard, double maxRssi);
    /// Advances the state machine to t.
    State update(double t);
    /// Whether the fix window shows the user outside at t (drops fixes older than gpsWinS).
    bool outdoorEvidence(double t);
    void reset();
    /// Indoor now (a lift ride started): only fresh, unvetoed evidence held for
    /// outdoorHoldS can turn it outdoor again.
    void forceIndoor(double t);

    [[nodiscard]] const EnvGateOptions &opts() const { return m_opts; }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] double lastDistM() const { return m_lastDistM; }

    [[nodiscard]] static const char *stateName(State state);

private:
    static constexpr double kNever = -std::numeric_limits<double>::infinity();
    struct Fix
    {
        double t;
        double w;
        bool out;
    };

    EnvGateOptions m_opts;
    State m_state = State::Unknown;
    std::deque<Fix> m_fixes;
    double m_lastStrongT = kNever;
    double m_lastHeardT = kNever;
    double m_lastNearT = kNever;
    std::optional<double> m_outSince;
    std::optional<double> m_noOutSince;
    double m_lastDistM = std::numeric_limits<double>::infinity();
};

} // namespace qvn
