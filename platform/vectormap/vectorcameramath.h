// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/vectormap/vectormaptypes.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace qvn::vectormap {

/// The vector map's camera sums, in the projection of the view core (MapCamera): the eye looks
/// at the centre from 1.5 view heights away along the tilted view axis, so a camera at web
/// zoom z over latitude φ is 1.5 × height × metresPerPoint(φ, z) metres from the ground point it
/// looks at, and cos(pitch) of that above the ground. Pure functions.
struct VectorCameraMath
{
    /// The eye's altitude in metres above the centre for a camera at `zoom` with `pitch` degrees
    /// over `latitude` in a view of `size` points. NaN for a view without height.
    [[nodiscard]] static double altitudeForZoom(double zoom, double pitch, double latitude, QSizeF size);
    /// The inverse of `altitudeForZoom`; NaN for a non-positive altitude or a view without height.
    [[nodiscard]] static double zoomForAltitude(double altitude, double pitch, double latitude, QSizeF size);

    /// Where a point `metres` above the ground at `coordinate` appears through `camera` (the
    /// view core's perspective: heights stand along the ground's normal); nothing behind the eye.
    [[nodiscard]] static std::optional<QPointF> pointForCoordinate(
        const map::MapCamera &camera, map::MapCoordinate coordinate, double metres);

    /// The view core's camera for a vector camera in a view of `size` points with `inset`.
    [[nodiscard]] static map::MapCamera toMapCamera(
        const VectorCamera &camera, QSizeF size, const VectorInsets &inset);
};

} // namespace qvn::vectormap
