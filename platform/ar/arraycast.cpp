// SPDX-License-Identifier: MIT
#include "platform/ar/arraycast.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Builds the ray through the middle of the camera image and meets it with level planes.
// centreRaycastQuery takes origin and direction from a frame; raycastPlanes brings the direction
// to unit length, so its ray parameter is a distance in metres.
bool isFinite(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace

std::optional<ArRaycastQuery> centreRaycastQuery(const ArFrame &frame, ArRaycastTarget target)
{
    const ArIntrinsics &k = frame.intrinsics;
    QVector3D direction = -frame.column(2);
    if (k.fx > 0 && k.fy > 0 && frame.imageSize.isValid()) {
        // The image centre lies a little off the principal point on a real sensor.
        const float u = (float(frame.imageSize.width()) / 2 - k.cx) / k.fx;
        // The sign is turned round against `u` because rows count downwards while the camera's +y
        // points up.
        const float v = (k.cy - float(frame.imageSize.height()) / 2) / k.fy;
        direction = frame.column(0) * u + frame.column(1) * v - frame.column(2);
    }
    const QVector3D origin = frame.position();
    if (!isFinite(origin) || !isFinite(direction) || direction.lengthSquared() < 1e-12f)
        return std::nullopt;
    return ArRaycastQuery { origin, direction, target };
}

QList<ArRaycastResult> raycastPlanes(
    const QList<ArPlaneAnchor> &planes, const ArRaycastQuery &query, bool withinExtent)
{
    QList<ArRaycastResult> hits;
    const QVector3D dir = query.direction.normalized();
    // A level ray never crosses a level plane, and a zero direction stays zero when normalized;
    // both would spoil the division below.
    if (std::abs(dir.y()) < 1e-6f)
        return hits;
    for (const ArPlaneAnchor &plane : planes) {
        // From height 1.5 to a plane at 0 with dir.y = -0.6, t is 2.5. A plane behind the origin
        // gives a negative t.
        const float t = (plane.centre.y() - query.origin.y()) / dir.y();
        if (!std::isfinite(t) || t <= 0)
            continue;
        const QVector3D point = query.origin + dir * t;
        if (withinExtent
            && (std::abs(point.x() - plane.centre.x()) > plane.extentX / 2
                || std::abs(point.z() - plane.centre.z()) > plane.extentZ / 2))
            continue;
        hits.append({ point, t });
    }
    std::stable_sort(hits.begin(), hits.end(),
        [](const ArRaycastResult &a, const ArRaycastResult &b) { return a.distance < b.distance; });
    return hits;
}

} // namespace qvn
