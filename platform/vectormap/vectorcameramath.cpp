// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorcameramath.h"

#include "platform/map/webmercator.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace qvn::vectormap {

namespace {

constexpr double kEyeHeights = 1.5; // MapCamera's eye distance in view heights

double cosPitch(double pitch)
{
    return std::cos(pitch * std::numbers::pi / 180.0);
}

} // namespace

double VectorCameraMath::altitudeForZoom(double zoom, double pitch, double latitude, QSizeF size)
{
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
    const double metresPerPoint = altitude / c / (kEyeHeights * size.height());
    return map::WebMercator::zoomForMetresPerPoint(metresPerPoint, latitude);
}

std::optional<QPointF> VectorCameraMath::pointForCoordinate(
    const map::MapCamera &camera, map::MapCoordinate coordinate, double metres)
{
    constexpr double radians = std::numbers::pi / 180.0;
    const map::MercatorPoint c = map::WebMercator::project(camera.centre);
    const map::MercatorPoint m = map::WebMercator::project(coordinate);
    const double world = map::WebMercator::worldSize(camera.zoom);
    const double dx = (m.x - c.x) * world, dy = (m.y - c.y) * world;
    const double cb = std::cos(camera.bearing * radians), sb = std::sin(camera.bearing * radians);
    const double sx = dx * cb + dy * sb, sy = -dx * sb + dy * cb;
    const double cp = std::cos(camera.pitch * radians), sp = std::sin(camera.pitch * radians);
    const double eye = kEyeHeights * std::max(camera.viewSize.height(), 1.0);
    const double h = metres / camera.metresPerPoint();
    const double depth = eye - (sy * sp + h * cp);
    if (!(depth > 1e-6 * eye))
        return std::nullopt;
    const QPointF f = camera.focalPoint();
    return QPointF(f.x() + sx * eye / depth, f.y() + (sy * cp - h * sp) * eye / depth);
}

map::MapCamera VectorCameraMath::toMapCamera(
    const VectorCamera &camera, QSizeF size, const VectorInsets &inset)
{
    map::MapCamera c;
    c.centre = camera.centre;
    c.zoom = zoomForAltitude(camera.altitude, camera.pitch, camera.centre.latitude, size);
    c.bearing = camera.heading;
    c.pitch = camera.pitch;
    c.viewSize = size;
    c.contentInset = QMarginsF(inset.left, inset.top, inset.right, inset.bottom);
    return c;
}

} // namespace qvn::vectormap
