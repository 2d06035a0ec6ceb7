// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorcameramath.h"

#include "platform/map/webmercator.h"
#include "platform/vectormap/vectorprojector.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace qvn::vectormap {

namespace {

// Converts between web zoom and eye altitude, and places ground or raised points on screen through
// the projector. Both conversions use the projector's own eye distance, so altitudes agree with
// what is projected; the camera conversion builds on the altitude-to-zoom step.
constexpr double kEyeHeights = VectorProjector::kEyeHeights;

double cosPitch(double pitch)
{
    return std::cos(pitch * std::numbers::pi / 180.0);
}

} // namespace

double VectorCameraMath::altitudeForZoom(double zoom, double pitch, double latitude, QSizeF size)
{
    // Written as a negation so that a NaN height is turned away too.
    if (!(size.height() > 0))
        return std::numeric_limits<double>::quiet_NaN();
    const double distance = kEyeHeights * size.height() * map::WebMercator::metresPerPoint(latitude, zoom);
    return distance * cosPitch(pitch);
}

double VectorCameraMath::zoomForAltitude(double altitude, double pitch, double latitude, QSizeF size)
{
    const double c = cosPitch(pitch);
    if (!(altitude > 0) || !(size.height() > 0) || !(c > 0))
        return std::numeric_limits<double>::quiet_NaN();
    // Dividing by the cosine turns height above the ground back into distance along the view axis.
    // With 1.5 eye heights, 600 m at 60° over 800 points gives 600 / 0.5 / 1200 = 1 metre per
    // point.
    const double metresPerPoint = altitude / c / (kEyeHeights * size.height());
    return map::WebMercator::zoomForMetresPerPoint(metresPerPoint, latitude);
}

std::optional<QPointF> VectorCameraMath::pointForCoordinate(
    const map::MapCamera &camera, map::MapCoordinate coordinate, double metres)
{
    const VectorProjector p(camera);
    QPointF out;
    double depth = 0;
    if (!p.project(p.ground(map::WebMercator::project(coordinate)), metres, out, depth))
        return std::nullopt;
    return out;
}

map::MapCamera VectorCameraMath::toMapCamera(
    const VectorCamera &camera, QSizeF size, const VectorInsets &inset)
{
    map::MapCamera c;
    c.centre = camera.centre;
    // Becomes NaN when the altitude or the view height is not positive, so callers need a laid-out
    // view first.
    c.zoom = zoomForAltitude(camera.altitude, camera.pitch, camera.centre.latitude, size);
    c.bearing = camera.heading;
    c.pitch = camera.pitch;
    c.viewSize = size;
    c.contentInset = QMarginsF(inset.left, inset.top, inset.right, inset.bottom);
    return c;
}

} // namespace qvn::vectormap
