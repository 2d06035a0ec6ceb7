// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapannotation.h"
#include "platform/mapstyle/stylefeature.h"
#include "platform/vectormap/vectormapdelegate.h"
#include "platform/vectormap/vectormaptypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

class QQuickItem;

namespace qvn::vectormap {

/// What the vector map back end asks of a vector map view: a style document with its GeoJSON
/// sources and layer switches, point queries over the drawn features, annotations, and a camera
/// with zoom levels, a direction, a pitch and a content inset. VectorMapItem implements it;
/// RecordingVectorMapView stands in for it in unit tests.
///
/// Units: zoom levels are web zoom (256-point tiles); directions and headings are degrees
/// clockwise from north; pitch is degrees from straight down (0 to 60); lengths are view points
/// unless named metres. Main thread.
class VectorMapView
{
public:
    virtual ~VectorMapView();

    /// The owner told of style loads, region changes and taps; not owned, may be null.
    virtual void setDelegate(VectorMapDelegate *delegate) = 0;

    // ---- style ----

    /// Loads the style document at `url` (a local file). The load is reported later, from the
    /// event loop, through `VectorMapDelegate::didFinishLoadingStyle`; until then `hasStyle` is
    /// false and sources cannot be written. A file that cannot be read or is not a style document
    /// is logged and never reported as loaded; `fallbackDocument` (the same look, in memory) is
    /// loaded in its place when given.
    virtual void setStyleUrl(const QUrl &url, const QByteArray &fallbackDocument = {}) = 0;
    /// A style has loaded and not been replaced since.
    [[nodiscard]] virtual bool hasStyle() const = 0;
    [[nodiscard]] virtual bool hasLayer(const QString &layerId) const = 0;
    /// Replaces the whole content of the GeoJSON source `sourceId` with the features of `json`.
    /// False (nothing changes) without a style or when the style has no GeoJSON source of that
    /// id. A text the reader rejects leaves the source empty (logged once per source) and still
    /// answers true: the source was given a shape, an empty one.
    virtual bool setSourceGeoJson(const QString &sourceId, const QByteArray &json) = 0;
    /// The same with features as values: what the app's own sources use, so nothing is written
    /// as text only to be read back. The features follow `mapstyle::StyleShapeRules`.
    virtual bool setSourceFeatures(const QString &sourceId, std::vector<mapstyle::StyleFeature> features) = 0;
    /// Adds an empty GeoJSON source to the loaded style (an owner's own data beside the
    /// document's). False, changing nothing, without a style or when the style has a source of
    /// that id. Sources and layers added live until the next style load.
    virtual bool addGeoJsonSource(const QString &sourceId) = 0;
    /// The loaded style declares (or was given) a source of that id.
    [[nodiscard]] virtual bool hasSource(const QString &sourceId) const = 0;
    /// Adds a layer, written as a style document's layer object and read by the same rules, to
    /// the loaded style: directly below `beforeLayerId`, or on top when that is empty or names no
    /// layer. False, changing nothing (a refused layer is logged), without a style or when the
    /// layer would be skipped on reading (an id in use, an undeclared source, a bad property).
    virtual bool addLayer(const QJsonObject &layer, const QString &beforeLayerId = {}) = 0;
    /// Shows or hides a layer; a layer the style lacks is skipped.
    virtual void setLayerVisible(const QString &layerId, bool visible) = 0;
    /// Nothing for a layer the style lacks.
    [[nodiscard]] virtual std::optional<bool> isLayerVisible(const QString &layerId) const = 0;
    /// The features drawn at `point` by the named layers that are shown now, front-most first.
    /// Polygons respect their holes; extrusions are hit by their projected faces.
    [[nodiscard]] virtual QList<VectorFeature> visibleFeaturesAtPoint(
        QPointF point, const QStringList &layerIds) const = 0;

    // ---- annotations ----

    /// Adds annotations in one go, in list order (ids in the same order; 0 for an unusable one).
    virtual QList<map::MapAnnotationId> addAnnotations(const QList<map::MapAnnotation> &annotations) = 0;
    virtual void removeAnnotations(const QList<map::MapAnnotationId> &ids) = 0;
    virtual void updateAnnotation(map::MapAnnotationId id, const map::MapAnnotation &annotation) = 0;
    /// Moves one annotation in place: its picture stays.
    virtual void moveAnnotation(map::MapAnnotationId id, MapCoordinate coordinate) = 0;
    /// In drawing order.
    [[nodiscard]] virtual QList<map::MapAnnotationId> annotationIds() const = 0;
    [[nodiscard]] virtual std::optional<map::MapAnnotation> annotation(map::MapAnnotationId id) const = 0;
    /// Keeps `item` (not owned; made a child of the view) centred on `coordinate`; again to move it.
    virtual void placeItem(QQuickItem *item, MapCoordinate coordinate) = 0;
    virtual void releaseItem(QQuickItem *item) = 0;
    /// The item views laid over the whole map go into (the floor pills); null when there is none.
    [[nodiscard]] virtual QQuickItem *overlayParent() const = 0;

    // ---- camera ----

    [[nodiscard]] virtual MapCoordinate centerCoordinate() const = 0;
    [[nodiscard]] virtual double zoomLevel() const = 0;
    [[nodiscard]] virtual double direction() const = 0;
    [[nodiscard]] virtual double pitch() const = 0;
    /// The camera now, with its altitude in metres (`altitudeForZoom` of the zoom level).
    [[nodiscard]] virtual VectorCamera camera() const = 0;
    /// Zoom levels outside [minimum, maximum] are clamped into it (12 and 21 to begin with).
    virtual void setZoomLimits(double minimum, double maximum) = 0;
    virtual void setCenterCoordinate(MapCoordinate centre, double zoom, bool animated) = 0;
    virtual void setCenterCoordinate(MapCoordinate centre, double zoom, double direction, bool animated) = 0;
    virtual void setDirection(double direction, bool animated) = 0;
    /// The camera centres its view in the area inside the inset.
    [[nodiscard]] virtual VectorInsets contentInset() const = 0;
    virtual void setContentInset(const VectorInsets &inset) = 0;
    /// Shows the box from `southWest` to `northEast` inside the view less `padding`; direction
    /// and pitch become 0.
    virtual void setVisibleCoordinateBounds(
        MapCoordinate southWest, MapCoordinate northEast, const VectorInsets &padding, bool animated)
        = 0;
    /// Moves to `camera` over `durationSeconds` with ease-in-out timing (0: at once).
    virtual void setCamera(const VectorCamera &camera, double durationSeconds) = 0;
    /// Metres one view point spans at `latitude` at the current zoom level.
    [[nodiscard]] virtual double metresPerPoint(double latitude) const = 0;

    [[nodiscard]] virtual std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const = 0;
    [[nodiscard]] virtual std::optional<MapCoordinate> coordinateForPoint(QPointF point) const = 0;
    /// The view's size in points.
    [[nodiscard]] virtual QSizeF viewSize() const = 0;
    [[nodiscard]] virtual bool isInWindow() const = 0;
    /// When on, a tap is reported only once the double-tap time has passed without a second
    /// tap, so the first tap of a double-tap zoom is never reported. Off to begin with (a tap is
    /// reported at once).
    virtual void setTapWaitsForDoubleTap(bool wait) = 0;

    /// True while an animated camera move still runs.
    [[nodiscard]] virtual bool isAnimating() const { return false; }
};

} // namespace qvn::vectormap
