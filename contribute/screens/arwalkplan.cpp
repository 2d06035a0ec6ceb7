// SPDX-License-Identifier: MIT
#include "contribute/screens/arwalkplan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

// Turns a planned walk into what a camera view needs: chevron poses along a route, the floor
// height they lie on, a short label and the picture's fit. Map points go through toAR, which
// undoes the alignment's sign flip, so a planar y of 5 becomes z = −5. Nothing is kept between
// calls: the floor height that floorAfter returns has to be handed back with the next frame, and
// markerHeight turns it into a height at which chevrons can be placed.
ARWalkPlan::ArPoint ARWalkPlan::toAR(const ARMapAlignment &alignment, const RoutePoint &map, double height)
{
    // The alignment's planar AR point is (x, −z).
    const PlanarPoint ar = alignment.toAR({ map.x, map.y });
    return { ar.x, height, -ar.y };
}

// Walks the route once, carrying the distance over corners so the spacing ignores them. With
// segments of 1 m and 2 m, chevrons fall at 0.8 m on the first, then at 1.8 and 2.8 m on the
// second, where f is 0.4 and 0.9.
std::vector<ARWalkPlan::Chevron> ARWalkPlan::chevrons(
    const std::vector<RoutePoint> &route, const ARMapAlignment &alignment, double height)
{
    std::vector<Chevron> out;
    if (route.size() < 2)
        return out;
    double run = 0; // metres of the route behind the current segment's start
    int placed = 0;
    double next = kFirstChevronM;
    for (std::size_t i = 0; i + 1 < route.size() && next <= kChevronReachM; ++i) {
        const RoutePoint &a = route[i];
        const RoutePoint &b = route[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Keeps zero out of the division by length and NaN or infinity out of run; a skipped
        // segment adds no distance.
        if (!(length > kShortestSegmentM) || !std::isfinite(length))
            continue;
        const ArPoint from = toAR(alignment, a, height);
        const ArPoint to = toAR(alignment, b, height);
        // Measured between AR points, so the alignment's own turn is included. A step along −z
        // gives 0, one along −x gives +π/2.
        const double heading = std::atan2(-(to.x - from.x), -(to.z - from.z));
        while (next <= run + length && next <= kChevronReachM) {
            const double f = (next - run) / length;
            out.push_back(
                { toAR(alignment, { a.x + f * (b.x - a.x), a.y + f * (b.y - a.y) }, height), heading });
            ++placed;
            // Counted from the first rather than summed, so no drift moves the last ones.
            next = kFirstChevronM + placed * kChevronStepM;
        }
        run += length;
    }
    return out;
}

std::optional<double> ARWalkPlan::floorAfter(
    std::optional<double> floorY, const std::vector<float> &planeHeights, float cameraY)
{
    // In the frame's own float arithmetic, so a plane exactly at a limit stays out.
    const float highest = cameraY - kFloorNearestM;
    const float lowest = cameraY - kFloorFarthestM;
    std::optional<float> floor;
    for (const float y : planeHeights) {
        if (y > lowest && y < highest && (!floor || y < *floor))
            floor = y;
    }
    if (!floor)
        return floorY;
    // The first floor is taken whole, as there is nothing to blend from. Later, a floor at 0 and a
    // plane at −0.1 give −0.03.
    if (!floorY)
        return double(*floor);
    return *floorY + (double(*floor) - *floorY) * kFloorSmoothing;
}

double ARWalkPlan::markerHeight(std::optional<double> floorY, double cameraY)
{
    return floorY.value_or(cameraY - kAssumedFloorM) + kChevronLiftM;
}

QString ARWalkPlan::shortLabel(const QString &text)
{
    // "Hall (north)" leaves "Hall " to trim. Text made only of "(" yields no parts, and the whole
    // text is then kept.
    const QStringList bits = text.split(u'(', Qt::SkipEmptyParts);
    const QString first = bits.isEmpty() ? text : bits.first();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = first.size();
    while (begin < end && blank(first[begin]))
        ++begin;
    while (end > begin && blank(first[end - 1]))
        --end;
    return first.mid(begin, end - begin);
}

QString ARWalkPlan::stopLabel(const ContributeCheckpoint &stop)
{
    return shortLabel(stop.stopAt.value_or(stop.label));
}

std::optional<ARWalkPlan::CameraFit> ARWalkPlan::cameraFit(
    QSizeF picture, QPointF principal, double focalPx, QSizeF view)
{
    // Asked as "not all positive" so that NaN sizes are refused as well.
    if (!(picture.width() > 0 && picture.height() > 0 && view.width() > 0 && view.height() > 0
            && focalPx > 0))
        return std::nullopt;
    // The larger ratio makes the picture cover the view; the smaller would leave bars on two
    // sides.
    const double scale = std::max(view.width() / picture.width(), view.height() / picture.height());
    const QRectF rect(view.width() / 2 - scale * principal.x(), view.height() / 2 - scale * principal.y(),
        scale * picture.width(), scale * picture.height());
    // The view shows view.height / scale picture pixels from top to bottom.
    const double fov = 2 * std::atan(view.height() / (2 * scale * focalPx)) * 180 / std::numbers::pi;
    return CameraFit { rect, fov };
}

} // namespace qvn
