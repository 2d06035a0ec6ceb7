// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcoordinate.h"

#include <QImage>
#include <QPointF>
#include <cstdint>

namespace qvn::map {

/// Identifies an annotation inside one map view; 0 is never given out.
using MapAnnotationId = std::uint64_t;

/// A picture pinned to a coordinate. It keeps its size on screen at every zoom and stays upright
/// unless `rotation` turns it. Plain value.
struct MapAnnotation
{
    MapCoordinate coordinate;
    /// Drawn at its size in points: pixels divided by the image's device pixel ratio.
    QImage image;
    /// Moves the image's centre away from the coordinate's point, in points (negative y moves up).
    QPointF centreOffset;
    /// Higher draws above lower and is hit first; equal values keep the order of adding.
    double zPriority = 0;
    /// Only enabled annotations take taps.
    bool enabled = true;
    /// Degrees clockwise about the image's centre: relative to the view, or to north when
    /// `rotationFromNorth` is set (the picture then turns with the map, e.g. a footprint).
    double rotation = 0;
    bool rotationFromNorth = false;

    /// The rotation on screen under a camera turned to `cameraBearing` degrees.
    [[nodiscard]] double viewRotation(double cameraBearing) const
    {
        return rotationFromNorth ? rotation - cameraBearing : rotation;
    }
};

} // namespace qvn::map
