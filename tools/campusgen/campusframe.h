// SPDX-License-Identifier: MIT
#pragma once

#include "core/geo/originframe.h"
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

/// Flat metric frame about an origin: geo::OriginFrame with geo::kCampusFrameScale (111320 ×
/// cos(origin latitude) metres per degree of longitude, 110574 metres per degree of latitude),
/// the positioning engine's LocalFrame, so positioning bundles written with a CampusFrame origin
/// get the same metres. Exact inverses up to rounding. Cheap value; any thread.
class CampusFrame
{
public:
    CampusFrame() = default;
    explicit CampusFrame(NavLonLat origin)
        : m_origin(origin)
        , m_frame(origin.lon, origin.lat, geo::kCampusFrameScale)
    {
    }

    [[nodiscard]] NavLonLat origin() const { return m_origin; }

    [[nodiscard]] CampusXY toXY(NavLonLat p) const
    {
        const auto [x, y] = m_frame.toXY(p.lon, p.lat);
        return { x, y };
    }

    [[nodiscard]] NavLonLat toLonLat(CampusXY p) const
    {
        const auto [lon, lat] = m_frame.toLonLat(p.x, p.y);
        return { lon, lat };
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
    geo::OriginFrame m_frame;
};

} // namespace qvn::campus
