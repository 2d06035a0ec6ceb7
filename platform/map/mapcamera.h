// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcoordinate.h"
#include "platform/map/webmercator.h"

#include <QList>
#include <QMarginsF>
#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace qvn::map {

/// The part of the Earth a camera shows, as the bounding box of the view's corners.
struct MapRegion
{
    MapCoordinate centre;
    double latitudeSpan = 0; ///< degrees
    double longitudeSpan = 0; ///< degrees
};

/// Where a map view looks from, and the conversions between view points and coordinates.
///
/// Frames: view points have their origin at the view's top-left, x right, y down. The camera
/// looks at `centre`, which appears at the focal point: the middle of the view less the content
/// inset. `zoom` is web zoom (256-point tiles; see WebMercator). `bearing` is the compass
/// direction, in degrees clockwise from north, that points up the view. `pitch` tilts the ground
/// away from the viewer about the focal point (0 looks straight down, at most 60); the eye sits
/// 1.5 view heights above the ground, so the top of a tilted view shows farther ground.
///
/// Plain value; no clamping happens on assignment: `normalized()` gives the clamped camera and
/// `isValid()` tells a usable one (finite values, a view of positive size).
struct MapCamera
{
    static constexpr double minZoom = 1.0;
    static constexpr double maxZoom = 22.0;
    static constexpr double maxPitch = 60.0;

    MapCoordinate centre;
    double zoom = 16.0;
    double bearing = 0.0; ///< degrees clockwise from north, [0, 360) once normalized
    double pitch = 0.0; ///< degrees, 0 to 60
    QSizeF viewSize; ///< points
    QMarginsF contentInset;

    [[nodiscard]] bool isValid() const;
    /// Zoom and pitch clamped to their ranges, bearing into [0, 360), latitude into the mercator band.
    [[nodiscard]] MapCamera normalized() const;

    /// The view point the centre appears at.
    [[nodiscard]] QPointF focalPoint() const;
    /// Metres one point spans at the centre's latitude (web zoom rule).
    [[nodiscard]] double metresPerPoint() const;

    /// Where `coordinate` appears in the view. Nothing for a point behind the eye (pitched views).
    [[nodiscard]] std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const;
    /// The ground coordinate seen at `point`. Nothing above the horizon of a pitched view.
    [[nodiscard]] std::optional<MapCoordinate> coordinateForPoint(QPointF point) const;

    /// The same camera moved (zoom, bearing and pitch kept) so that `coordinate` appears at
    /// `point`. Unchanged when `point` lies above the horizon.
    [[nodiscard]] MapCamera movedSoThat(MapCoordinate coordinate, QPointF point) const;

    /// North-up camera (bearing kept) that shows every coordinate inside the view less `padding`;
    /// pitch becomes 0. Unchanged without coordinates or without room inside the padding.
    [[nodiscard]] MapCamera fitting(const QList<MapCoordinate> &coordinates, QMarginsF padding) const;

    /// The camera a fraction `t` (0 to 1) of the way from `from` to `to` with ease-in-out timing
    /// (a cubic): centre along the mercator line, zoom and pitch linearly, bearing the short way
    /// round. Size and inset are those of `to`.
    [[nodiscard]] static MapCamera eased(const MapCamera &from, const MapCamera &to, double t);

    /// Bounding box of the coordinates at the view's corners (corners above the horizon are
    /// taken just below it).
    [[nodiscard]] MapRegion visibleRegion() const;

    /// The transform from local units to view points, for geometry stored as
    /// (mercator − origin) × unitsPerMercator. Computed in double so vertices near the origin
    /// stay precise in float at zoom 22. Projective when pitched.
    [[nodiscard]] QMatrix4x4 localToView(MercatorPoint origin, double unitsPerMercator) const;

    friend bool operator==(const MapCamera &, const MapCamera &) = default;

private:
    [[nodiscard]] double eyeDistance() const;
};

} // namespace qvn::map
