// SPDX-License-Identifier: MIT
#pragma once

#include "core/geo/metresperdegree.h"

#include <utility>

namespace qvn::geo {

/// A flat metric frame about an origin: x metres east, y metres north. The metres per degree of
/// longitude are those at the ORIGIN latitude (never the point's), so the frame is one fixed
/// linear map and toLonLat is its exact inverse up to rounding. Degrees in, metres out.
/// A plain value; safe to copy between threads.
class OriginFrame
{
public:
    constexpr OriginFrame() = default;
    OriginFrame(double originLon, double originLat, MetresPerDegree scale)
        : m_originLon(originLon)
        , m_originLat(originLat)
        , m_scale(scale)
        , m_eastScale(MetresPerDegree::longitude(originLat))
    {
    }

    [[nodiscard]] double originLon() const { return m_originLon; }
    [[nodiscard]] double originLat() const { return m_originLat; }
    [[nodiscard]] MetresPerDegree scale() const { return m_scale; }
    /// Metres per degree of longitude in this frame.
    [[nodiscard]] double eastScale() const { return m_eastScale; }

    /// Longitude/latitude (degrees) to (x, y) in metres.
    [[nodiscard]] std::pair<double, double> toXY(double lon, double lat) const
    {
        return { (lon - m_originLon) * m_eastScale, m_scale.north(lat - m_originLat) };
    }
    /// (x, y) in metres to (longitude, latitude) in degrees.
    [[nodiscard]] std::pair<double, double> toLonLat(double x, double y) const
    {
        return { m_originLon + x / m_eastScale, m_scale.dLat(y) + m_originLat };
    }

private:
    double m_originLon = 0;
    double m_originLat = 0;
    MetresPerDegree m_scale = kCampusFrameScale;
    double m_eastScale = MetresPerDegree::kLongitudeAtEquator;
};

} // namespace qvn::geo
