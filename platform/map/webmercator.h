// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcoordinate.h"

namespace qvn::map {

/// A point of the web-mercator square: x from 0 (180° W) to 1 (180° E), y from 0 (north edge,
/// 85.05° N) to 1 (south edge). At web zoom z one unit is 256 × 2^z points.
struct MercatorPoint
{
    double x = 0;
    double y = 0;

    friend bool operator==(const MercatorPoint &, const MercatorPoint &) = default;
};

/// Conversions between degrees and the mercator square, and the scale rules of web zoom (256-point
/// tiles). Pure functions.
struct WebMercator
{
    static constexpr double earthCircumference = 40075016.0; ///< metres at the equator
    static constexpr double tileSize = 256.0; ///< points per tile

    [[nodiscard]] static MercatorPoint project(MapCoordinate coordinate);
    [[nodiscard]] static MapCoordinate unproject(MercatorPoint point);

    /// Points across the whole square at `zoom`: 256 × 2^zoom.
    [[nodiscard]] static double worldSize(double zoom);

    /// Metres one point spans at `latitude` (degrees) and web `zoom`:
    /// cos φ × 40075016 / 2^zoom / 256.
    [[nodiscard]] static double metresPerPoint(double latitude, double zoom);

    /// The zoom at which one point spans `metresPerPoint` at `latitude`; the inverse of
    /// `metresPerPoint`. Nothing sensible for a non-positive scale: gives NaN.
    [[nodiscard]] static double zoomForMetresPerPoint(double metresPerPoint, double latitude);

    /// The zoom a region report gives for a view `viewWidth` points wide showing
    /// `longitudeSpan` degrees: log2(max(width, 1) × 360 / 256 / max(span, 0.000001)).
    [[nodiscard]] static double regionZoom(double viewWidth, double longitudeSpan);
};

} // namespace qvn::map
