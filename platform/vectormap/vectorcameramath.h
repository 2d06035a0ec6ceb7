// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/vectormap/vectormaptypes.h"

#include <QSizeF>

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

    /// The view core's camera for a vector camera in a view of `size` points with `inset`.
    [[nodiscard]] static map::MapCamera toMapCamera(
        const VectorCamera &camera, QSizeF size, const VectorInsets &inset);
};

} // namespace qvn::vectormap
