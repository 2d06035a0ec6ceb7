// SPDX-License-Identifier: MIT
#include "map/mapframing.h"

#include "map/lonlatunits.h"

#include <algorithm>
#include <cmath>

namespace qvn {

using map::MapCamera;
using map::MapCoordinate;

namespace {

using mapunits::isFiniteLonLat;

// NavLonLat puts longitude first and MapCoordinate latitude first, so the two swap places here.
MapCoordinate coordinate(NavLonLat p)
{
    return { p.lat, p.lon };
}

/// How far an offset of `offset` points may grow before it leaves `room` points of space on its
/// side (`roomBefore` for negative offsets); infinity for no offset.
double growth(double offset, double roomBefore, double roomAfter)
{
    // Dividing by an offset this close to 0 would be meaningless; infinity drops out of the
    // std::min that keepZoom takes.
    if (std::abs(offset) < 1e-9)
        return INFINITY;
    // An offset of 50 with 200 points after it may grow 4 times, which is two zoom levels; a
    // negative offset is negated so that the factor stays positive.
    return offset > 0 ? roomAfter / offset : roomBefore / -offset;
}

/// Offsets and extents are measured on a camera at this zoom: at any other they scale by
/// 2^(zoom difference).
constexpr double kProbeZoom = 18;

MapCamera probeCamera(double bearing, QSizeF view)
{
    MapCamera probe;
    probe.zoom = kProbeZoom;
    probe.bearing = bearing;
    probe.viewSize = view;
    return probe;
}

} // namespace

QMarginsF MapFraming::fitPadding(const NavEdgeInsets &insets)
{
    return insets.margins() + QMarginsF(kMarginSide, kMarginTop, kMarginSide, kMarginBottom);
}

QPointF MapFraming::followPoint(QSizeF view, const NavEdgeInsets &insets, double topInsetFraction)
{
    const double fraction = std::isfinite(topInsetFraction) ? topInsetFraction : 0;
    const QRectF free = insets.freeArea(view);
    // With a free area from y = 100 to 700 and a fraction of 0.5, the point lies at 400 + 0.5 *
    // 600 / 2 = 550.
    return { view.width() / 2, free.center().y() + fraction * free.height() / 2 };
}

std::optional<double> MapFraming::keepZoom(NavLonLat at, const QList<NavLonLat> &keep, double bearing,
    QSizeF view, const NavEdgeInsets &insets, double topInsetFraction)
{
    if (!isFiniteLonLat(at) || !std::isfinite(bearing) || !(view.width() > 0) || !(view.height() > 0))
        return std::nullopt;
    const QPointF focus = followPoint(view, insets, topInsetFraction);
    const QRectF free = insets.freeArea(view);
    // The focus is in the middle of the view, not of the free area, so the room to its left and
    // right can differ.
    const double left = focus.x() - (free.left() + kMarginSide);
    const double right = free.right() - kMarginSide - focus.x();
    const double up = focus.y() - (free.top() + kMarginTop);
    const double down = free.bottom() - kMarginBottom - focus.y();
    // Without room on a side the growth factor would be 0 or negative, and its logarithm no usable
    // zoom.
    if (left <= 0 || right <= 0 || up <= 0 || down <= 0)
        return std::nullopt;
    // The probe shows `at` at the focus, the point that stays put when the zoom changes, so
    // offsets from it scale by one common factor.
    const MapCamera probe = following(probeCamera(bearing, view), at, insets, topInsetFraction);
    double scale = INFINITY;
    bool any = false;
    for (const NavLonLat &p : keep) {
        if (!isFiniteLonLat(p))
            continue;
        const std::optional<QPointF> shown = probe.pointForCoordinate(coordinate(p));
        if (!shown)
            continue;
        any = true;
        const QPointF offset = *shown - focus;
        scale = std::min({ scale, growth(offset.x(), left, right), growth(offset.y(), up, down) });
    }
    if (!any)
        return std::nullopt;
    // A point 400 to the right with 200 points of room gives scale 0.5 and zoom 18 - 1 = 17. The
    // scale is still infinite when the kept points sit at the focus itself.
    const double zoom = std::isfinite(scale) ? kProbeZoom + std::log2(scale) : kMaxKeepZoom;
    return std::clamp(zoom, kMinKeepZoom, kMaxKeepZoom);
}

std::optional<double> MapFraming::fillZoom(
    const QList<NavLonLat> &fill, double bearing, QSizeF view, const NavEdgeInsets &insets)
{
    if (!std::isfinite(bearing) || !(view.width() > 0) || !(view.height() > 0))
        return std::nullopt;
    const QRectF free = insets.freeArea(view);
    const double roomAcross = free.width() - 2 * kFillMargin;
    const double roomDown = free.height() - 2 * kFillMargin;
    if (!(roomAcross > 0) || !(roomDown > 0))
        return std::nullopt;
    MapCamera probe = probeCamera(bearing, view);
    // The bounds start inverted: if no point is shown, width and height come out as negative
    // infinity and fail the size test below.
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    bool centred = false;
    for (const NavLonLat &p : fill) {
        if (!isFiniteLonLat(p))
            continue;
        // Only the size of the box is used, not its place, so the first finite point serves as the
        // centre.
        if (!centred) {
            probe.centre = coordinate(p);
            centred = true;
        }
        const std::optional<QPointF> shown = probe.pointForCoordinate(coordinate(p));
        if (!shown)
            continue;
        left = std::min(left, shown->x());
        right = std::max(right, shown->x());
        top = std::min(top, shown->y());
        bottom = std::max(bottom, shown->y());
    }
    const double width = right - left, height = bottom - top;
    if (!(width > 1e-9 || height > 1e-9))
        return std::nullopt;
    // Rooms of 376 by 600 and a box of 188 by 150 allow factors of 2 and 4; the smaller wins and
    // gives zoom 19. A flat side sets no limit.
    const double scale = std::min(
        width > 1e-9 ? roomAcross / width : INFINITY, height > 1e-9 ? roomDown / height : INFINITY);
    return std::clamp(kProbeZoom + std::log2(scale), kMinKeepZoom, kMaxKeepZoom);
}

std::optional<double> MapFraming::recentreZoom(
    NavLonLat at, const NavFollow &follow, double bearing, QSizeF view, const NavEdgeInsets &insets)
{
    if (follow.fillsFreeArea)
        return fillZoom(follow.keepInView, bearing, view, insets);
    return keepZoom(at, follow.keepInView, bearing, view, insets, follow.topInsetFraction);
}

QPointF MapFraming::placePoint(QSizeF view, const NavEdgeInsets &insets)
{
    return { view.width() / 2, insets.freeArea(view).center().y() };
}

MapCamera MapFraming::following(
    MapCamera camera, NavLonLat at, const NavEdgeInsets &insets, double topInsetFraction)
{
    camera.pitch = 0;
    camera.centre = coordinate(at);
    // The target point is worked out from camera.viewSize, so the caller must have set the size,
    // bearing and zoom before.
    return camera.movedSoThat(coordinate(at), followPoint(camera.viewSize, insets, topInsetFraction));
}

MapCamera MapFraming::centredInFreeArea(MapCamera camera, NavLonLat at, const NavEdgeInsets &insets)
{
    camera.pitch = 0;
    camera.centre = coordinate(at);
    return camera.movedSoThat(coordinate(at), placePoint(camera.viewSize, insets));
}

} // namespace qvn
