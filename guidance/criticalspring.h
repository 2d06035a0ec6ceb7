// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// The exact solution of a critically damped spring x'' = −2ωx' − ω²(x − target) over a time
/// step, so any step size is stable and two steps equal one of their summed length.
struct CriticalSpring
{
    struct State
    {
        double x = 0; ///< position
        double v = 0; ///< velocity, units per second
        friend bool operator==(const State &, const State &) = default;
    };

    /// Advances (x, v) by dt seconds toward `target` with stiffness `omega` (1/s). dt ≤ 0 or
    /// not a number leaves the state as it is; an infinite dt lands at rest on the target.
    static State step(double x, double v, double target, double omega, double dt);
};

} // namespace qvn
