// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// A damped spring (mass, stiffness, damping) that carries a value from 0 to 1, started with an
/// initial velocity given in units of the whole distance per second (an initial velocity of 4
/// over a 300 px move starts at 1200 px/s). The closed-form solution of
///   m x'' + c x' + k x = 0,  x(0) = 1,  x'(0) = -v0,   progress = 1 - x
/// covers the under-, critically and over-damped cases, so values are exact at any time and a
/// frame-rate change or a dropped frame never changes the path.
class Spring
{
public:
    Spring() = default;
    Spring(double mass, double stiffness, double damping, double initialVelocity = 0);

    /// Spring of a given response (period of the undamped oscillation, seconds) and damping
    /// fraction, mass 1: stiffness (2 pi / response)^2, damping 4 pi fraction / response.
    static Spring fromResponse(double response, double dampingFraction, double initialVelocity = 0);

    double mass() const { return m_mass; }
    double stiffness() const { return m_stiffness; }
    double damping() const { return m_damping; }
    double initialVelocity() const { return m_initialVelocity; }
    double dampingRatio() const;

    /// Progress at time t seconds (0 at t <= 0; may overshoot 1 when under-damped).
    double progress(double t) const;
    /// d progress / dt at time t.
    double velocity(double t) const;
    /// True once the remaining displacement and speed are both below `epsilon` (in units of
    /// the distance, per second for the speed) at time t.
    bool isSettled(double t, double epsilon = 1e-4) const;

private:
    /// Displacement x(t) and its derivative.
    void state(double t, double &x, double &dx) const;

    double m_mass = 1;
    double m_stiffness = 1;
    double m_damping = 2;
    double m_initialVelocity = 0;
};

} // namespace qvn
