// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <numbers>

namespace qvn::geo {

/// Degrees to radians as `degrees × π / 180`: the product first, then the division.
[[nodiscard]] inline double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

/// π / 180 as one constant. `degrees × kRadiansPerDegree` may differ from `radians(degrees)` in
/// the last bit; the few callers that use it keep the results they were written with.
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

/// Metres per degree for the flat (equirectangular) maths of short distances on campus:
/// 111320 m per degree of longitude at the equator times cos(latitude), and a fixed number of
/// metres per degree of latitude given at construction (see kCampusFrameScale and
/// kMeanScale: the two in use must not be swapped for one another).
///
/// Floating-point products depend on their order, and results computed here end up in files
/// (bundles, traces) and in tests compared bit for bit, so each order in use has its own
/// function: east() is Δlon × (cos φ × 111320), eastCosFirst() (Δlon × cos φ) × 111320,
/// eastCosLast() (Δlon × 111320) × cos φ. Keep a caller on the one it was written with.
/// Latitudes and longitudes in degrees, distances in metres. A constant value; any thread.
class MetresPerDegree
{
public:
    /// Metres per degree of longitude on the equator.
    static constexpr double kLongitudeAtEquator = 111320.0;

    constexpr explicit MetresPerDegree(double latitude)
        : m_latitude(latitude)
    {
    }

    /// Metres per degree of latitude.
    [[nodiscard]] constexpr double latitude() const { return m_latitude; }

    /// Metres per degree of longitude where the cosine of the latitude is `cosLat`.
    [[nodiscard]] static constexpr double longitudeAtCos(double cosLat)
    {
        return cosLat * kLongitudeAtEquator;
    }
    /// Metres per degree of longitude at latitude `latDeg`: cos(latDeg) × 111320.
    [[nodiscard]] static double longitude(double latDeg) { return longitudeAtCos(std::cos(radians(latDeg))); }

    /// Metres north of a latitude difference `dLat` (degrees).
    [[nodiscard]] constexpr double north(double dLat) const { return dLat * m_latitude; }
    /// Degrees of latitude of `northM` metres.
    [[nodiscard]] constexpr double dLat(double northM) const { return northM / m_latitude; }

    /// Metres east of a longitude difference `dLon` at latitude `latDeg`: Δlon × longitude(φ).
    [[nodiscard]] static double east(double dLon, double latDeg) { return dLon * longitude(latDeg); }
    /// Degrees of longitude of `eastM` metres at latitude `latDeg`: the inverse of east().
    [[nodiscard]] static double dLon(double eastM, double latDeg) { return eastM / longitude(latDeg); }
    /// Metres east as (Δlon × cos φ) × 111320.
    [[nodiscard]] static constexpr double eastCosFirst(double dLon, double cosLat)
    {
        return dLon * cosLat * kLongitudeAtEquator;
    }
    /// Metres east as (Δlon × 111320) × cos φ.
    [[nodiscard]] static constexpr double eastCosLast(double dLon, double cosLat)
    {
        return dLon * kLongitudeAtEquator * cosLat;
    }

    friend constexpr bool operator==(const MetresPerDegree &, const MetresPerDegree &) = default;

private:
    double m_latitude;
};

/// 110574 m per degree of latitude (its length at the equator): the campus frame of the
/// positioning engine (LocalFrame) and of the campus generator. Bundle points, trace
/// coordinates, lift shafts and the fused output are in it; it must not be "corrected".
inline constexpr MetresPerDegree kCampusFrameScale { 110574.0 };

/// 111132 m per degree of latitude (its mean length): distances between places (venue store,
/// place search, region monitor) and the guidance maths (guide path, position smoother).
inline constexpr MetresPerDegree kMeanScale { 111132.0 };

} // namespace qvn::geo
