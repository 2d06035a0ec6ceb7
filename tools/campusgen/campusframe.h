// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <cmath>

namespace qvn::campus {

/// Metres east (x) and north (y) of a CampusFrame's origin.
struct CampusXY
{
    double x = 0;
    double y = 0;
    friend bool operator==(const CampusXY &, const CampusXY &) = default;
};

/// Flat metric frame about an origin: an equirectangular projection with 111320 × cos(origin
/// latitude) metres per degree of longitude and 110574 metres per degree of latitude. These are
/// the constants of the positioning engine's local frame, so positioning bundles written with a
/// CampusFrame origin get the same metres. Exact inverses up to rounding. Cheap value; any thread.
class CampusFrame
{
public:
    static constexpr double kMetresPerDegreeLon = 111320.0; // at the equator
    static constexpr double kMetresPerDegreeLat = 110574.0;

    CampusFrame() = default;
    explicit CampusFrame(NavLonLat origin)
        : m_origin(origin)
        , m_eastScale(std::cos(origin.lat * M_PI / 180.0) * kMetresPerDegreeLon)
    {
    }

    [[nodiscard]] NavLonLat origin() const { return m_origin; }

    [[nodiscard]] CampusXY toXY(NavLonLat p) const
    {
        return { (p.lon - m_origin.lon) * m_eastScale, (p.lat - m_origin.lat) * kMetresPerDegreeLat };
    }

    [[nodiscard]] NavLonLat toLonLat(CampusXY p) const
    {
        return { m_origin.lon + p.x / m_eastScale, p.y / kMetresPerDegreeLat + m_origin.lat };
    }

    /// Straight-line distance in metres between two positions, measured in this frame.
    [[nodiscard]] double distanceM(NavLonLat a, NavLonLat b) const
    {
        const CampusXY pa = toXY(a);
        const CampusXY pb = toXY(b);
        return std::hypot(pb.x - pa.x, pb.y - pa.y);
    }

private:
    NavLonLat m_origin;
    double m_eastScale = kMetresPerDegreeLon;
};

} // namespace qvn::campus
