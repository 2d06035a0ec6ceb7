// SPDX-License-Identifier: MIT
#include "map/stackcamerafit.h"

#include "map/mapgeometry.h"
#include "platform/vectormap/vectorcameramath.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Finds how many metres one screen point must cover for the stack to fit, turns its ratio to the
// current scale into a zoom, and that zoom into an altitude. fit measures the free room with the
// same insets it returns.
vectormap::VectorInsets StackCameraFit::insetFor(double bottomInset)
{
    const double b = std::isfinite(bottomInset) ? bottomInset : 0;
    return { 150, 56, b + 140, 76 };
}

std::optional<StackCameraFit::Fit> StackCameraFit::fit(const NavRing &footprint,
    const QList<NavFloorSlab> &slabs, double bottomInset, QSizeF viewSize, double zoom, double metresPerPoint,
    double direction)
{
    const std::optional<MapGeometry::Span> span = MapGeometry::coordinateSpan(footprint);
    if (!span || slabs.isEmpty())
        return std::nullopt;
    // The last slab's top counts as the stack's height, so slabs must run from bottom to top.
    const double height = slabs.back().top;
    const double w = viewSize.width(), h = viewSize.height();
    if (!(w > 80) || !(h > 120))
        return std::nullopt;
    Fit out;
    out.inset = insetFor(bottomInset);
    const double b = out.inset.bottom - 140;
    // Sine and cosine of 35°, the complement of the pitch: the footprint's depth and the stack's
    // height both take screen height.
    const double across = span->spanM / std::max(w - 56 - 76, 60.0);
    // The minimum of 80 keeps the divisor positive: 600 points high with 400 covered leaves 600 −
    // 150 − 540 = −90.
    const double upwards = (span->spanM * 0.573576436351046 + height * 0.8191520442889918)
        / std::max(h - 150 - (b + 140), 80.0);
    const double needed = std::max(across, upwards);
    if (!(metresPerPoint > 0) || !(needed > 0) || !std::isfinite(zoom))
        return std::nullopt;
    // Doubling the metres per point costs one zoom level: 0.5 now, 1 needed, at zoom 17 gives
    // log2(0.5) + 17 = 16.
    const double fitted = std::clamp(std::log2(metresPerPoint / needed) + zoom, 15.5, 20.0);
    const map::MapCoordinate centre { span->centre.lat, span->centre.lon };
    out.camera.centre = centre;
    out.camera.altitude
        = vectormap::VectorCameraMath::altitudeForZoom(fitted, kPitch, centre.latitude, viewSize);
    out.camera.pitch = kPitch;
    out.camera.heading = MapGeometry::principalBearing(footprint).value_or(direction);
    return out;
}

} // namespace qvn
