// SPDX-License-Identifier: MIT
#include "platform/map/mapcamera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qvn::map {

namespace {

// Maps coordinates to view points and back under a turned, tilted camera, and derives new cameras
// from that mapping. Going out, a coordinate becomes a mercator offset from the centre, is scaled
// by the zoom, turned by the bearing and then tilted about the focal point; coming back runs the
// same steps in reverse. Moving, fitting and the visible region rest on the way back. The matrix
// for local geometry repeats the way out, so a change to the projection must be made in all three
// places. Methods return new values and leave the camera as it was.
constexpr double radians = std::numbers::pi / 180.0;

/// Ground offset from the centre, world points (x east, y south), turned into view axes.
QPointF rotateToView(double dx, double dy, double bearing)
{
    const double c = std::cos(bearing * radians);
    const double s = std::sin(bearing * radians);
    return { dx * c + dy * s, -dx * s + dy * c };
}

// The inverse of rotateToView, so their signs must change together. At bearing 90 a step up the
// screen, (0, −1), becomes (1, 0), which is east.
QPointF rotateToWorld(double sx, double sy, double bearing)
{
    const double c = std::cos(bearing * radians);
    const double s = std::sin(bearing * radians);
    return { sx * c - sy * s, sx * s + sy * c };
}

bool finite(double v)
{
    return std::isfinite(v);
}

} // namespace

bool MapCamera::isValid() const
{
    // Checks for finite numbers and a view with area, not for ranges: a zoom or pitch beyond its
    // limits passes here and is brought in by normalized().
    return finite(centre.latitude) && finite(centre.longitude) && finite(zoom) && finite(bearing)
        && finite(pitch) && viewSize.width() > 0 && viewSize.height() > 0 && finite(viewSize.width())
        && finite(viewSize.height()) && finite(contentInset.left()) && finite(contentInset.top())
        && finite(contentInset.right()) && finite(contentInset.bottom());
}

MapCamera MapCamera::normalized() const
{
    MapCamera c = *this;
    c.zoom = std::clamp(zoom, minZoom, maxZoom);
    c.pitch = std::clamp(pitch, 0.0, maxPitch);
    c.bearing = std::fmod(bearing, 360.0);
    // fmod keeps the sign of its input, so −90 arrives here as −90 and leaves as 270.
    if (c.bearing < 0)
        c.bearing += 360.0;
    // A tiny negative bearing plus 360 can round to exactly 360, which would fall outside [0,
    // 360).
    if (c.bearing >= 360.0)
        c.bearing = 0;
    c.centre.latitude = std::clamp(centre.latitude, -85.0511, 85.0511);
    // Wraps into [−180, 180]: 190 becomes −170.
    c.centre.longitude = std::remainder(centre.longitude, 360.0);
    return c;
}

// The view point where the centre is shown and about which the view tilts. A 400-point-wide view
// with a left inset of 100 has it at x = 250.
QPointF MapCamera::focalPoint() const
{
    const double w = viewSize.width() - contentInset.left() - contentInset.right();
    const double h = viewSize.height() - contentInset.top() - contentInset.bottom();
    return { contentInset.left() + w / 2.0, contentInset.top() + h / 2.0 };
}

double MapCamera::metresPerPoint() const
{
    return WebMercator::metresPerPoint(centre.latitude, zoom);
}

double MapCamera::eyeDistance() const
{
    // The floor of 1 keeps the divisions by this distance defined for a view without height.
    return 1.5 * std::max(viewSize.height(), 1.0);
}

std::optional<QPointF> MapCamera::pointForCoordinate(MapCoordinate coordinate) const
{
    const double world = WebMercator::worldSize(zoom);
    const MercatorPoint c = WebMercator::project(centre);
    const MercatorPoint p = WebMercator::project(coordinate);
    const QPointF s = rotateToView((p.x - c.x) * world, (p.y - c.y) * world, bearing);
    const double h = eyeDistance();
    const double sinP = std::sin(pitch * radians);
    const double cosP = std::cos(pitch * radians);
    // Ground towards the top has negative y, so it is deeper and drawn smaller. With eye distance
    // 1200 and pitch 60, ground 600 points up has depth about 1720 and lands about 209 points
    // above the focal point.
    const double depth = h - s.y() * sinP;
    // Ground level with the eye or behind it has no image. The negated comparison also turns away
    // NaN.
    if (!(depth > 1e-9 * h))
        return std::nullopt;
    const QPointF f = focalPoint();
    return QPointF(f.x() + s.x() * h / depth, f.y() + s.y() * cosP * h / depth);
}

std::optional<MapCoordinate> MapCamera::coordinateForPoint(QPointF point) const
{
    const QPointF f = focalPoint();
    const double X = point.x() - f.x();
    const double Y = point.y() - f.y();
    const double h = eyeDistance();
    const double sinP = std::sin(pitch * radians);
    const double cosP = std::cos(pitch * radians);
    // Comes from solving the forward formula for the ground's y. It reaches zero at the horizon,
    // about 693 points above the focal point for eye distance 1200 and pitch 60; from there up, no
    // ground is hit.
    const double denominator = h * cosP + Y * sinP;
    if (!(denominator > 1e-6 * h))
        return std::nullopt;
    const double sy = Y * h / denominator;
    const double depth = h - sy * sinP;
    const double sx = X * depth / h;
    const QPointF d = rotateToWorld(sx, sy, bearing);
    const double world = WebMercator::worldSize(zoom);
    const MercatorPoint c = WebMercator::project(centre);
    return WebMercator::unproject({ c.x + d.x() / world, c.y + d.y() / world });
}

MapCamera MapCamera::movedSoThat(MapCoordinate coordinate, QPointF point) const
{
    const std::optional<MapCoordinate> seen = coordinateForPoint(point);
    // A point at or above the horizon shows no ground to move, so the camera stays unchanged.
    if (!seen)
        return *this;
    // The projection depends only on ground offsets from the centre, so shifting the centre by
    // the mercator difference moves every ground point by exactly that much.
    const MercatorPoint want = WebMercator::project(coordinate);
    const MercatorPoint have = WebMercator::project(*seen);
    const MercatorPoint c = WebMercator::project(centre);
    MapCamera moved = *this;
    moved.centre = WebMercator::unproject({ c.x + want.x - have.x, c.y + want.y - have.y });
    return moved;
}

MapCamera MapCamera::fitting(const QList<MapCoordinate> &coordinates, QMarginsF padding) const
{
    // Only the padding counts here, not the content inset; the final move makes up for a focal
    // point that lies elsewhere.
    const double availableWidth = viewSize.width() - padding.left() - padding.right();
    const double availableHeight = viewSize.height() - padding.top() - padding.bottom();
    if (coordinates.isEmpty() || availableWidth <= 0 || availableHeight <= 0)
        return *this;
    // Bounding box in view axes at zoom 0 (world points), turned by the bearing.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const double world0 = WebMercator::worldSize(0);
    for (const MapCoordinate &coordinate : coordinates) {
        const MercatorPoint m = WebMercator::project(coordinate);
        const QPointF s = rotateToView(m.x * world0, m.y * world0, bearing);
        minX = std::min(minX, s.x());
        maxX = std::max(maxX, s.x());
        minY = std::min(minY, s.y());
        maxY = std::max(maxY, s.y());
    }
    // A single coordinate has no span; the minimum avoids dividing by zero and leaves the zoom to
    // the clamp.
    const double spanX = std::max(maxX - minX, 1e-9);
    const double spanY = std::max(maxY - minY, 1e-9);
    MapCamera fitted = *this;
    // The box is measured on flat ground, and a tilt would scale its near and far sides
    // differently.
    fitted.pitch = 0;
    // The world doubles with each zoom level, so the scale's base-2 logarithm is the zoom: a span
    // of 0.5 in 512 points is a factor of 1024, zoom 10.
    fitted.zoom
        = std::clamp(std::log2(std::min(availableWidth / spanX, availableHeight / spanY)), minZoom, maxZoom);
    const QPointF mid = rotateToWorld((minX + maxX) / 2.0, (minY + maxY) / 2.0, bearing);
    const MapCoordinate middle = WebMercator::unproject({ mid.x() / world0, mid.y() / world0 });
    // The box's middle goes to the middle of the padded area.
    const QPointF target(padding.left() + availableWidth / 2.0, padding.top() + availableHeight / 2.0);
    fitted.centre = middle;
    return fitted.movedSoThat(middle, target);
}

MapCamera MapCamera::eased(const MapCamera &from, const MapCamera &to, double t)
{
    const double x = std::clamp(t, 0.0, 1.0);
    // Slow at both ends: t = 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
    const double e = x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
    const MercatorPoint a = WebMercator::project(from.centre);
    const MercatorPoint b = WebMercator::project(to.centre);
    // View size and insets come from the target for the whole move; only the fields set below are
    // blended.
    MapCamera c = to;
    c.centre = WebMercator::unproject({ a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e });
    c.zoom = from.zoom + (to.zoom - from.zoom) * e;
    // Turns the shorter way: from 350 to 10 is +20 rather than −340, and the halfway 360 is
    // normalized to 0.
    c.bearing = from.bearing + std::remainder(to.bearing - from.bearing, 360.0) * e;
    c.pitch = from.pitch + (to.pitch - from.pitch) * e;
    return c.normalized();
}

MapRegion MapCamera::visibleRegion() const
{
    const double h = eyeDistance();
    const double sinP = std::sin(pitch * radians);
    const double cosP = std::cos(pitch * radians);
    const QPointF f = focalPoint();
    double top = 0;
    // Stops at nine tenths of the way from the focal point to the horizon, as corners above it hit
    // no ground and those just below it would stretch the region enormously.
    if (sinP > 0)
        top = std::max(top, f.y() - 0.9 * h * cosP / sinP);
    // Straight edges stay straight on the ground, so the extremes lie at the corners and no points
    // between need testing.
    const std::array<QPointF, 4> corners = { QPointF(0, top), QPointF(viewSize.width(), top),
        QPointF(0, viewSize.height()), QPointF(viewSize.width(), viewSize.height()) };
    double minLat = INFINITY, maxLat = -INFINITY, minLon = INFINITY, maxLon = -INFINITY;
    for (const QPointF &corner : corners) {
        const std::optional<MapCoordinate> c = coordinateForPoint(corner);
        if (!c)
            continue;
        minLat = std::min(minLat, c->latitude);
        maxLat = std::max(maxLat, c->latitude);
        minLon = std::min(minLon, c->longitude);
        maxLon = std::max(maxLon, c->longitude);
    }
    // No corner hit the ground, so the region shrinks to the centre with no extent.
    if (!(minLat <= maxLat))
        return { centre, 0, 0 };
    return { { (minLat + maxLat) / 2.0, (minLon + maxLon) / 2.0 }, maxLat - minLat, maxLon - minLon };
}

QMatrix4x4 MapCamera::localToView(MercatorPoint origin, double unitsPerMercator) const
{
    const double world = WebMercator::worldSize(zoom);
    const MercatorPoint c = WebMercator::project(centre);
    const double k = world / unitsPerMercator;
    // Subtracting in double before anything is narrowed to float keeps nearby geometry steady at
    // high zoom, where both positions are large.
    const double tx = (origin.x - c.x) * world;
    const double ty = (origin.y - c.y) * world;
    const double cb = std::cos(bearing * radians);
    const double sb = std::sin(bearing * radians);
    // Local -> view axes (affine): s = R (k u + t).
    const double a00 = k * cb, a01 = k * sb, a02 = tx * cb + ty * sb;
    const double a10 = -k * sb, a11 = k * cb, a12 = -tx * sb + ty * cb;
    // View axes -> view points (projective about the focal point), rows divided by the eye distance.
    const double h = eyeDistance();
    const double sinP = std::sin(pitch * radians);
    const double cosP = std::cos(pitch * radians);
    const QPointF f = focalPoint();
    // The last row yields depth divided by eye distance, the divisor pointForCoordinate uses. The
    // focal point is multiplied by it here so that the later divide restores it exactly.
    const double p00 = 1, p01 = -f.x() * sinP / h, p02 = f.x();
    const double p11 = cosP - f.y() * sinP / h, p12 = f.y();
    const double p21 = -sinP / h, p22 = 1;
    // P × A, with A's last row (0, 0, 1).
    const double m00 = p00 * a00 + p01 * a10, m01 = p00 * a01 + p01 * a11, m02 = p00 * a02 + p01 * a12 + p02;
    const double m10 = p11 * a10, m11 = p11 * a11, m12 = p11 * a12 + p12;
    const double m20 = p21 * a10, m21 = p21 * a11, m22 = p21 * a12 + p22;
    // The third column leaves x, y and the divisor untouched, so a vertex's z does not move it on
    // screen.
    return QMatrix4x4(float(m00), float(m01), 0, float(m02), //
        float(m10), float(m11), 0, float(m12), //
        0, 0, 1, 0, //
        float(m20), float(m21), 0, float(m22));
}

} // namespace qvn::map
