// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapviewcontent.h"
#include "platform/map/systemmapview.h"

#include <QStringList>
#include <map>

namespace qvn::map {

/// A SystemMapView for unit tests: keeps overlays, annotations and the camera as a view would
/// (animations end at once) and writes every call into `calls`, e.g. "addOverlays AboveRoads 3",
/// "removeOverlays 2", "addAnnotation 7", "moveAnnotation 7", "removeAnnotation 7",
/// "setCamera animated", "setRegion", "showMercatorRect animated", "placeItem", "releaseItem". Reads are not
/// recorded.
class RecordingSystemMapView : public SystemMapView
{
public:
    RecordingSystemMapView();

    QList<MapOverlayId> addOverlays(const QList<MapOverlay> &overlays, MapOverlayLevel level) override;
    void removeOverlays(const QList<MapOverlayId> &ids) override;
    MapAnnotationId addAnnotation(const MapAnnotation &annotation) override;
    void updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation) override;
    void moveAnnotation(MapAnnotationId id, MapCoordinate coordinate) override;
    void removeAnnotation(MapAnnotationId id) override;
    [[nodiscard]] QList<MapAnnotationId> annotationIds() const override;
    [[nodiscard]] std::optional<MapAnnotation> annotation(MapAnnotationId id) const override;
    [[nodiscard]] std::optional<MapAnnotationId> annotationAt(QPointF point) const override;
    /// Recorded as "placeItem" and "releaseItem"; the item is neither reparented nor moved.
    void placeItem(QQuickItem *item, MapCoordinate coordinate) override;
    void releaseItem(QQuickItem *item) override;
    /// Where a placed item is kept; nothing once released or never placed.
    [[nodiscard]] std::optional<MapCoordinate> itemCoordinate(const QQuickItem *item) const;
    [[nodiscard]] MapCamera camera() const override { return m_camera; }
    void setCamera(const MapCamera &camera, bool animated) override;
    void setRegion(
        MapCoordinate centre, double latitudeMetres, double longitudeMetres, bool animated) override;
    void showMercatorRect(MercatorPoint a, MercatorPoint b, QMarginsF padding, bool animated) override;
    [[nodiscard]] MapRegion region() const override { return m_camera.visibleRegion(); }
    [[nodiscard]] std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const override;
    [[nodiscard]] std::optional<MapCoordinate> coordinateForPoint(QPointF point) const override;
    [[nodiscard]] QSizeF viewSize() const override { return m_camera.viewSize; }
    [[nodiscard]] bool isInWindow() const override { return inWindow; }
    [[nodiscard]] bool isAnimating() const override { return animating; }

    /// The overlays now on the map, by level, in drawing order.
    [[nodiscard]] QList<MapOverlay> overlays(MapOverlayLevel level) const;
    /// Sets the view's size (390 × 844 to begin with); not recorded.
    void setViewSize(QSizeF size) { m_camera.viewSize = size; }

    QStringList calls;
    bool inWindow = true;
    /// What `isAnimating` answers (animations end at once, so false unless a test sets it).
    bool animating = false;

private:
    MapViewContent m_content;
    std::map<MapOverlayId, std::pair<MapOverlayLevel, MapOverlay>> m_overlays;
    MapCamera m_camera;
    std::map<const QQuickItem *, MapCoordinate> m_items;
};

} // namespace qvn::map
