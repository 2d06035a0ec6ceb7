// SPDX-License-Identifier: MIT
#include "ui/spring.h"

#include <cmath>
#include <numbers>

namespace qvn {

// Evaluates a damped spring directly at a given time. The constructor replaces unusable
// parameters, NaN included, with fixed defaults, so mass and stiffness are positive when `state`
// divides by them or takes roots. `state` yields the remaining displacement, which starts at 1,
// and its derivative; `progress`, `velocity` and `isSettled` take their results from it.
Spring::Spring(double mass, double stiffness, double damping, double initialVelocity)
    : m_mass(mass > 0 && std::isfinite(mass) ? mass : 1)
    , m_stiffness(stiffness > 0 && std::isfinite(stiffness) ? stiffness : 1)
    , m_damping(damping >= 0 && std::isfinite(damping) ? damping : 0)
    , m_initialVelocity(std::isfinite(initialVelocity) ? initialVelocity : 0)
{
}

Spring Spring::fromResponse(double response, double dampingFraction, double initialVelocity)
{
    const double r = response > 0 ? response : 1e-3;
    const double w = 2 * std::numbers::pi / r;
    // Response 0.42 and fraction 0.78 give w of about 14.96, stiffness 224 and damping 23.3, from
    // which `dampingRatio` gets 0.78 again.
    return Spring(1, w * w, 4 * std::numbers::pi * dampingFraction / r, initialVelocity);
}

double Spring::dampingRatio() const
{
    return m_damping / (2 * std::sqrt(m_stiffness * m_mass));
}

void Spring::state(double t, double &x, double &dx) const
{
    if (t <= 0) {
        x = 1;
        dx = -m_initialVelocity;
        return;
    }
    const double w0 = std::sqrt(m_stiffness / m_mass);
    const double zeta = dampingRatio();
    const double x0 = 1;
    const double v0 = -m_initialVelocity;
    // Close to a ratio of 1 the other branches would divide by a `wd` or a root difference near
    // zero, so this narrow band takes the critical form.
    if (std::abs(zeta - 1) < 1e-9) {
        const double b = v0 + w0 * x0;
        const double e = std::exp(-w0 * t);
        x = (x0 + b * t) * e;
        dx = (b - w0 * (x0 + b * t)) * e;
    } else if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double a = x0;
        const double b = (v0 + zeta * w0 * x0) / wd;
        const double e = std::exp(-zeta * w0 * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        x = e * (a * c + b * s);
        dx = e * ((-zeta * w0) * (a * c + b * s) + (-a * wd * s + b * wd * c));
    } else {
        const double root = w0 * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * w0 + root;
        const double r2 = -zeta * w0 - root;
        // The start conditions c1 + c2 = 1 and c1 * r1 + c2 * r2 = v0 fix both constants.
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        const double e1 = std::exp(r1 * t);
        const double e2 = std::exp(r2 * t);
        x = c1 * e1 + c2 * e2;
        dx = c1 * r1 * e1 + c2 * r2 * e2;
    }
}

double Spring::progress(double t) const
{
    double x, dx;
    state(t, x, dx);
    return 1 - x;
}

double Spring::velocity(double t) const
{
    double x, dx;
    state(t, x, dx);
    return -dx;
}

bool Spring::isSettled(double t, double epsilon) const
{
    double x, dx;
    state(t, x, dx);
    // Displacement alone is not enough, as an under-damped spring passes through 0 at speed. The
    // speed limit is ten times `epsilon`, 1e-3 by default.
    return std::abs(x) < epsilon && std::abs(dx) < epsilon * 10;
}

} // namespace qvn
