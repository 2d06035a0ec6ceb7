// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"

#include <QList>
#include <QVector3D>
#include <optional>

namespace qvn {

/// What a ray may hit: the planes the session has detected, within their extent, or any
/// surface the session estimates (walls and floors it has not detected as planes yet).
enum class ArRaycastTarget { ExistingPlaneGeometry, EstimatedPlane };

/// A ray in the world frame (metres, y up) and what it may hit; any surface alignment.
struct ArRaycastQuery
{
    QVector3D origin;
    QVector3D direction; ///< need not be of unit length
    ArRaycastTarget target = ArRaycastTarget::ExistingPlaneGeometry;
};

/// One hit: the world point and its distance from the ray's origin, metres.
struct ArRaycastResult
{
    QVector3D point;
    float distance = 0;
};

/// The ray from the camera through the centre of the captured image, where the middle of a
/// full-screen camera view looks. None when the frame's numbers cannot give a finite ray.
[[nodiscard]] std::optional<ArRaycastQuery> centreRaycastQuery(const ArFrame &frame, ArRaycastTarget target);

/// The horizontal planes the ray meets in front of its origin, nearest first; with
/// `withinExtent` only inside each plane's extent about its centre. Pure.
[[nodiscard]] QList<ArRaycastResult> raycastPlanes(
    const QList<ArPlaneAnchor> &planes, const ArRaycastQuery &query, bool withinExtent);

} // namespace qvn
