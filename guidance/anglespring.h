// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace qvn {

/// An angle (degrees, [0, 360)) gliding toward its target on a critically damped spring,
/// always along the shorter arc. Stepped by the caller with an explicit dt in seconds (once
/// per display frame). A value; the owner serialises access.
struct AngleSpring
{
    explicit AngleSpring(double omega)
        : omega(omega)
    {
    }

    static constexpr double settleAngle = 0.1; ///< degrees
    static constexpr double settleAngularSpeed = 0.5; ///< degrees per second

    double omega; ///< stiffness, 1/s
    std::optional<double> value; ///< current angle
    std::optional<double> target;
    double velocity = 0; ///< degrees per second

    /// Absent empties the spring. Otherwise the target becomes the normalised angle; with
    /// `snap` or without a value the spring jumps there at rest. An angle that is not finite
    /// is ignored.
    void setTarget(std::optional<double> angle, bool snap = false);
    /// value := target, at rest.
    void snap();
    /// Advances by dt seconds and lands exactly on the target once within 0.1° and 0.5°/s.
    void step(double dt);
    /// True when empty, or within `settleAngle` of the target and slower than `settleAngularSpeed`.
    bool isSettled() const;

    friend bool operator==(const AngleSpring &, const AngleSpring &) = default;
};

} // namespace qvn
