// SPDX-License-Identifier: MIT
#include "platform/map/webmercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn::map {

namespace {
// Stateless conversions between degrees, the unit square and zoom; dividing by this constant gives
// radians, multiplying gives degrees.
constexpr double degrees = 180.0 / std::numbers::pi;
} // namespace

MercatorPoint WebMercator::project(MapCoordinate coordinate)
{
    const double phi = coordinate.latitude / degrees;
    return { (coordinate.longitude + 180.0) / 360.0,
        0.5 - std::log(std::tan(std::numbers::pi / 4.0 + phi / 2.0)) / (2.0 * std::numbers::pi) };
}

MapCoordinate WebMercator::unproject(MercatorPoint point)
{
    // Undoes the y formula of project(): y = 0 gives n = π, and atan(sinh(π)) is about 85.05°.
    const double n = std::numbers::pi * (1.0 - 2.0 * point.y);
    return { std::atan(std::sinh(n)) * degrees, point.x * 360.0 - 180.0 };
}

double WebMercator::worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

double WebMercator::metresPerPoint(double latitude, double zoom)
{
    return std::cos(latitude / degrees) * earthCircumference / std::exp2(zoom) / tileSize;
}

double WebMercator::zoomForMetresPerPoint(double metresPerPoint, double latitude)
{
    // Negated so that NaN leaves here too; a zero scale would otherwise give infinity.
    if (!(metresPerPoint > 0))
        return std::nan("");
    return std::log2(std::cos(latitude / degrees) * earthCircumference / tileSize / metresPerPoint);
}

double WebMercator::regionZoom(double viewWidth, double longitudeSpan)
{
    // The lower limits keep a zero width or span from making the logarithm infinite.
    return std::log2(std::max(viewWidth, 1.0) * 360.0 / tileSize / std::max(longitudeSpan, 0.000001));
}

} // namespace qvn::map
