// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"

namespace qvn::map {

/// Cameras for the region requests of SystemMapView, shared by the view and its test stand-in.
struct MapRegionFit
{
    /// `camera` zoomed and centred so that at least the given spans (metres) show.
    [[nodiscard]] static MapCamera region(
        const MapCamera &camera, MapCoordinate centre, double latitudeMetres, double longitudeMetres);
    /// `camera` fitted north-up to the mercator rectangle from `a` to `b` inside the padding.
    [[nodiscard]] static MapCamera mercatorRect(
        const MapCamera &camera, MercatorPoint a, MercatorPoint b, QMarginsF padding);
};

} // namespace qvn::map
