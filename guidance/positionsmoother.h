// SPDX-License-Identifier: MIT
#pragma once

#include "core/geo/metresperdegree.h"
#include "guidance/anglespring.h"
#include "guidance/smoothedfix.h"

#include <optional>

namespace qvn {

/// Animates the displayed position, accuracy radius and heading toward the latest fix on
/// critically damped springs, and jumps instead when the fix is the first, on another floor,
/// far away, after a pause, or when asked. Stepped by the caller once per display frame with
/// an explicit dt in seconds; fix times are seconds on the caller's clock. A value; the owner
/// serialises access (the display link runs on the main thread).
class PositionSmoother
{
public:
    enum class SnapReason { FirstFix, FloorChange, Jump, Stale, Forced };

    struct Velocity
    {
        double east = 0; ///< metres per second
        double north = 0;
        friend bool operator==(const Velocity &, const Velocity &) = default;
    };

    static constexpr double defaultOmega = 4.0;
    static constexpr double snapDistanceM = 25.0;
    static constexpr double staleAfter = 5.0; ///< seconds
    static constexpr double settleDistanceM = 0.02;
    static constexpr double settleSpeed = 0.01; ///< metres per second
    static constexpr double settleAccuracyM = 0.05;
    static constexpr double settleAngle = 0.1; ///< degrees
    static constexpr double settleAngularSpeed = 0.5; ///< degrees per second
    static constexpr double metersPerDegLat = geo::kMeanScale.latitude();

    explicit PositionSmoother(double omega = defaultOmega);

    /// Takes a new fix at time t. Returns why the display jumped to it, or absent when it will
    /// animate. A fix whose coordinate or accuracy is not finite is ignored (absent, nothing
    /// changes); a heading that is not finite counts as none.
    std::optional<SnapReason> setTarget(SmoothedFix fix, double t, bool snap = false);
    /// Advances the animation by dt seconds; once settled the display equals the target.
    void step(double dt);
    bool isSettled() const;
    void snapToTarget();
    void reset();

    double omega() const { return m_omega; }
    void setOmega(double omega);
    const std::optional<SmoothedFix> &display() const { return m_display; }
    const std::optional<SmoothedFix> &target() const { return m_target; }
    Velocity velocity() const { return m_velocity; }
    const AngleSpring &heading() const { return m_heading; }

    static double metersPerDegLon(double lat);
    /// Metres between two coordinates (mean-latitude equirectangular).
    static double distance(GuideCoord a, GuideCoord b);

private:
    std::optional<SnapReason> snapReason(const SmoothedFix &fix, double t, bool snap) const;
    void settle();

    double m_omega;
    std::optional<SmoothedFix> m_display;
    std::optional<SmoothedFix> m_target;
    Velocity m_velocity;
    AngleSpring m_heading;
    double m_accuracyVelocity = 0;
    std::optional<double> m_lastTargetTime;
};

} // namespace qvn
