// SPDX-License-Identifier: MIT
#include "platform/map/mapregionfit.h"

#include <algorithm>
#include <cmath>

namespace qvn::map {

// Turns a requested area into a camera, from spans in metres or from two mercator corners, and
// returns the given camera unchanged when the input cannot be used.
MapCamera MapRegionFit::region(
    const MapCamera &camera, MapCoordinate centre, double latitudeMetres, double longitudeMetres)
{
    if (!camera.isValid() || !centre.isValid() || !(latitudeMetres > 0) || !(longitudeMetres > 0)
        || !std::isfinite(latitudeMetres) || !std::isfinite(longitudeMetres))
        return camera;
    // The larger ratio wins so that both spans fit: 2000 m over 400 points and 900 m over 300
    // points give max(5, 3) = 5 metres per point.
    const double metresPerPoint
        = std::max(longitudeMetres / camera.viewSize.width(), latitudeMetres / camera.viewSize.height());
    MapCamera fitted = camera;
    fitted.centre = centre;
    fitted.zoom = std::clamp(WebMercator::zoomForMetresPerPoint(metresPerPoint, centre.latitude),
        MapCamera::minZoom, MapCamera::maxZoom);
    return fitted;
}

MapCamera MapRegionFit::mercatorRect(
    const MapCamera &camera, MercatorPoint a, MercatorPoint b, QMarginsF padding)
{
    if (!camera.isValid() || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x)
        || !std::isfinite(b.y))
        return camera;
    // Only the bearing is reset before fitting; pitch and view size carry over.
    MapCamera northUp = camera;
    northUp.bearing = 0;
    return northUp.fitting({ WebMercator::unproject(a), WebMercator::unproject(b) }, padding);
}

} // namespace qvn::map
