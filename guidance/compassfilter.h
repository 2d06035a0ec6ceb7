// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace qvn {

/// Gates compass readings by their accuracy and smooths them with a time constant, keeping the
/// last good heading for `staleS` seconds. Headings are degrees clockwise from north in
/// [0, 360); times are seconds on the caller's clock. A value; the owner serialises access.
struct CompassFilter
{
    CompassFilter(double maxAccuracyDeg, double tau, double staleS)
        : maxAccuracyDeg(maxAccuracyDeg)
        , tau(tau)
        , staleS(staleS)
    {
    }

    double maxAccuracyDeg; ///< readings with a larger accuracy (degrees) are rejected
    double tau; ///< smoothing time constant, seconds; ≤ 0 means no smoothing
    double staleS; ///< how long the last good heading stays valid
    std::optional<double> heading;
    std::optional<double> lastValidT;

    /// One reading; a negative accuracy means invalid, as platforms report it. Readings with a
    /// heading, accuracy or time that is not finite are rejected too. Returns the filtered
    /// heading, or absent when none is fresh.
    std::optional<double> update(double heading, double accuracy, double t);
    /// The heading when still fresh at t (also for t before the last reading).
    std::optional<double> value(double t) const;
    void reset();

    /// Signed turn in (−180, 180] from the device heading to `bearing`.
    static double needleAngle(double bearing, double heading);
    /// `angle` made continuous with `previous` (previous + the shortest signed difference).
    static double unwrap(double angle, double previous);

    friend bool operator==(const CompassFilter &, const CompassFilter &) = default;
};

} // namespace qvn
