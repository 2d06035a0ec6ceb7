// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// One axis of the fusion engine's output filter: a constant-velocity Kalman filter with
/// state (position p in m, velocity v in m/s) and covariance [[a, b], [b, c]].
/// A plain value; the updates are the closed forms of the 2×2 matrix equations.
struct KalmanAxis
{
    double p = 0;
    double v = 0;
    double a = 1;
    double b = 0;
    double c = 1;

    /// Advances by dt seconds with white acceleration of spectral density q (m²/s⁴).
    void predict(double dt, double q)
    {
        p += v * dt;
        a += 2 * b * dt + c * dt * dt + q * dt * dt * dt * dt / 4;
        b += c * dt + q * dt * dt * dt / 2;
        c += q * dt * dt;
    }

    /// Position measurement z with variance r.
    void update(double z, double r)
    {
        const double s = a + r;
        const double innovation = z - p;
        const double a0 = a, b0 = b, c0 = c;
        p += a0 / s * innovation;
        v += b0 / s * innovation;
        a = a0 - a0 * a0 / s;
        b = b0 - a0 * b0 / s;
        c = c0 - b0 * b0 / s;
    }

    /// Velocity measurement z with variance r.
    void updateVelocity(double z, double r)
    {
        const double s = c + r;
        const double innovation = z - v;
        const double a0 = a, b0 = b, c0 = c;
        p += b0 / s * innovation;
        v += c0 / s * innovation;
        a = a0 - b0 * b0 / s;
        b = b0 - b0 * c0 / s;
        c = c0 - c0 * c0 / s;
    }

    friend bool operator==(const KalmanAxis &, const KalmanAxis &) = default;
};

} // namespace qvn
