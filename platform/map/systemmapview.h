// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapannotation.h"
#include "platform/map/mapcamera.h"
#include "platform/map/mapoverlay.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <optional>

class QQuickItem;

namespace qvn::map {

/// What the system map back end asks of a map view: overlay groups at two levels, annotations
/// moved in place, regions and cameras (animated or not), point conversions, the view's size and
/// whether it is in a window. MapView implements it; RecordingSystemMapView stands in for it in
/// unit tests. Main thread.
class SystemMapView
{
public:
    virtual ~SystemMapView();

    /// Adds overlays on top of `level` in list order, in one go; an unusable one gets id 0.
    virtual QList<MapOverlayId> addOverlays(const QList<MapOverlay> &overlays, MapOverlayLevel level) = 0;
    virtual void removeOverlays(const QList<MapOverlayId> &ids) = 0;

    virtual MapAnnotationId addAnnotation(const MapAnnotation &annotation) = 0;
    virtual void updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation) = 0;
    virtual void moveAnnotation(MapAnnotationId id, MapCoordinate coordinate) = 0;
    virtual void removeAnnotation(MapAnnotationId id) = 0;
    /// In drawing order (lowest z first).
    [[nodiscard]] virtual QList<MapAnnotationId> annotationIds() const = 0;
    [[nodiscard]] virtual std::optional<MapAnnotation> annotation(MapAnnotationId id) const = 0;
    [[nodiscard]] virtual std::optional<MapAnnotationId> annotationAt(QPointF point) const = 0;

    /// Keeps `item` (not owned; made a child of the view) centred on `coordinate`; again to move it.
    virtual void placeItem(QQuickItem *item, MapCoordinate coordinate) = 0;
    /// Stops placing `item` (it stays where it is; the caller hides or deletes it).
    virtual void releaseItem(QQuickItem *item) = 0;

    [[nodiscard]] virtual MapCamera camera() const = 0;
    virtual void setCamera(const MapCamera &camera, bool animated) = 0;
    /// Shows at least `latitudeMetres` north–south and `longitudeMetres` east–west around
    /// `centre`, keeping bearing and pitch.
    virtual void setRegion(MapCoordinate centre, double latitudeMetres, double longitudeMetres, bool animated)
        = 0;
    /// Shows the mercator rectangle from `a` to `b` inside the view less `padding`, north up.
    virtual void showMercatorRect(MercatorPoint a, MercatorPoint b, QMarginsF padding, bool animated) = 0;
    [[nodiscard]] virtual MapRegion region() const = 0;

    [[nodiscard]] virtual std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const = 0;
    [[nodiscard]] virtual std::optional<MapCoordinate> coordinateForPoint(QPointF point) const = 0;
    /// The view's size in points.
    [[nodiscard]] virtual QSizeF viewSize() const = 0;
    [[nodiscard]] virtual bool isInWindow() const = 0;
    /// True while an animated camera change or a fling still moves the camera.
    [[nodiscard]] virtual bool isAnimating() const { return false; }
};

} // namespace qvn::map
