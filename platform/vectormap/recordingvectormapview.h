// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/map/mapviewcontent.h"
#include "platform/vectormap/vectormapview.h"

#include <QMap>
#include <functional>
#include <map>

namespace qvn::vectormap {

/// A VectorMapView for unit tests: keeps the camera, annotations, layer switches and source
/// texts as a view would (animations end at once) and writes every call that changes something
/// into `calls`, e.g. "setStyleUrl qvn-style-dark-v4.json", "setSourceGeoJson units",
/// "setSourceFeatures route",
/// "setLayerVisible units-3d false", "addAnnotations 3", "removeAnnotations 2",
/// "updateAnnotation 4", "moveAnnotation 4", "placeItem", "releaseItem", "setZoomLimits 12 21",
/// "setCenterCoordinate 16.6", "setCenterCoordinate 18 direction 90 animated", "setDirection 0
/// animated", "setContentInset 150 56 280 76", "setVisibleCoordinateBounds animated",
/// "setCamera 2.2". Point queries are recorded too ("visibleFeaturesAtPoint units-fill,units-3d");
/// other reads are not.
///
/// The style loads only when the test says so (`finishLoadingStyle`), which then calls the
/// delegate; its layers and GeoJSON sources are `styleLayers` and `styleSources`.
class RecordingVectorMapView : public VectorMapView
{
public:
    RecordingVectorMapView();

    void setDelegate(VectorMapDelegate *delegate) override { m_delegate = delegate; }

    void setStyleUrl(const QUrl &url, const QByteArray &fallbackDocument = {}) override;
    [[nodiscard]] bool hasStyle() const override { return m_styleLoaded; }
    [[nodiscard]] bool hasLayer(const QString &layerId) const override;
    bool setSourceGeoJson(const QString &sourceId, const QByteArray &json) override;
    bool setSourceFeatures(const QString &sourceId, std::vector<mapstyle::StyleFeature> features) override;
    bool addGeoJsonSource(const QString &sourceId) override;
    [[nodiscard]] bool hasSource(const QString &sourceId) const override;
    bool addLayer(const QJsonObject &layer, const QString &beforeLayerId = {}) override;
    void setLayerVisible(const QString &layerId, bool visible) override;
    [[nodiscard]] std::optional<bool> isLayerVisible(const QString &layerId) const override;
    [[nodiscard]] QList<VectorFeature> visibleFeaturesAtPoint(
        QPointF point, const QStringList &layerIds) const override;

    QList<map::MapAnnotationId> addAnnotations(const QList<map::MapAnnotation> &annotations) override;
    void removeAnnotations(const QList<map::MapAnnotationId> &ids) override;
    void updateAnnotation(map::MapAnnotationId id, const map::MapAnnotation &annotation) override;
    void moveAnnotation(map::MapAnnotationId id, MapCoordinate coordinate) override;
    [[nodiscard]] QList<map::MapAnnotationId> annotationIds() const override;
    [[nodiscard]] std::optional<map::MapAnnotation> annotation(map::MapAnnotationId id) const override;
    void placeItem(QQuickItem *item, MapCoordinate coordinate) override;
    void releaseItem(QQuickItem *item) override;
    [[nodiscard]] QQuickItem *overlayParent() const override { return overlay; }

    [[nodiscard]] MapCoordinate centerCoordinate() const override { return m_camera.centre; }
    [[nodiscard]] double zoomLevel() const override { return m_camera.zoom; }
    [[nodiscard]] double direction() const override { return m_camera.bearing; }
    [[nodiscard]] double pitch() const override { return m_camera.pitch; }
    [[nodiscard]] VectorCamera camera() const override;
    void setZoomLimits(double minimum, double maximum) override;
    void setCenterCoordinate(MapCoordinate centre, double zoom, bool animated) override;
    void setCenterCoordinate(MapCoordinate centre, double zoom, double direction, bool animated) override;
    void setDirection(double direction, bool animated) override;
    [[nodiscard]] VectorInsets contentInset() const override { return m_inset; }
    void setContentInset(const VectorInsets &inset) override;
    void setVisibleCoordinateBounds(MapCoordinate southWest, MapCoordinate northEast,
        const VectorInsets &padding, bool animated) override;
    void setCamera(const VectorCamera &camera, double durationSeconds) override;
    [[nodiscard]] double metresPerPoint(double latitude) const override;
    [[nodiscard]] std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const override;
    [[nodiscard]] std::optional<MapCoordinate> coordinateForPoint(QPointF point) const override;
    [[nodiscard]] QSizeF viewSize() const override { return m_camera.viewSize; }
    [[nodiscard]] bool isInWindow() const override { return inWindow; }
    /// What `isAnimating` answers (moves end at once, so false unless a test sets it).
    [[nodiscard]] bool isAnimating() const override { return animating; }
    void setTapWaitsForDoubleTap(bool wait) override;

    // ---- for tests ----

    /// Marks the style given last as loaded (layers back to their start visibility, sources
    /// emptied) and tells the delegate. Nothing without a style URL.
    void finishLoadingStyle();
    /// Sets the pitch (a tilt gesture would); not recorded, the delegate is not told.
    void setPitch(double pitch);
    /// Sets the view's size (390 × 844 to begin with); not recorded.
    void setViewSize(QSizeF size);
    [[nodiscard]] map::MapCamera mapCamera() const;
    [[nodiscard]] VectorMapDelegate *delegate() const { return m_delegate; }
    [[nodiscard]] QUrl styleUrl() const { return m_styleUrl; }
    /// The source texts written since the style loaded (`setSourceGeoJson` only).
    [[nodiscard]] QByteArray sourceText(const QString &sourceId) const
    {
        return m_sourceTexts.value(sourceId);
    }
    /// A source's features since the style loaded, as last given (as values or as text);
    /// nothing for a source never written.
    [[nodiscard]] std::vector<mapstyle::StyleFeature> sourceFeatures(const QString &sourceId) const
    {
        return m_sourceFeatures.value(sourceId);
    }
    /// The loaded style's layer ids bottom to top, added layers included.
    [[nodiscard]] QStringList layerOrder() const { return m_layerOrder; }
    /// A layer added since the style loaded, as given; empty for any other.
    [[nodiscard]] QJsonObject addedLayer(const QString &layerId) const
    {
        return m_addedLayers.value(layerId);
    }
    /// Whether taps wait for the double-tap time, as last set.
    [[nodiscard]] bool tapWaitsForDoubleTap() const { return m_tapWaits; }
    /// Where a placed item is kept; nothing once released or never placed.
    [[nodiscard]] std::optional<MapCoordinate> itemCoordinate(const QQuickItem *item) const;

    QStringList calls;
    bool inWindow = true;
    bool animating = false;
    QQuickItem *overlay = nullptr;
    /// The style's layers with their visibility after a load.
    QMap<QString, bool> styleLayers;
    /// The same layers bottom to top (as the app's style document has them).
    QStringList styleLayerOrder;
    /// The style's GeoJSON sources.
    QStringList styleSources;
    /// What point queries answer; nothing without it.
    std::function<QList<VectorFeature>(QPointF, const QStringList &)> featuresAt;

private:
    void record(const QString &call) { calls << call; }
    void clampZoom();

    VectorMapDelegate *m_delegate = nullptr;
    QUrl m_styleUrl;
    bool m_styleLoaded = false;
    QMap<QString, bool> m_layers;
    QStringList m_layerOrder;
    QStringList m_sources;
    QMap<QString, QJsonObject> m_addedLayers;
    bool m_tapWaits = false;
    QMap<QString, QByteArray> m_sourceTexts;
    QMap<QString, std::vector<mapstyle::StyleFeature>> m_sourceFeatures;
    map::MapCamera m_camera;
    VectorInsets m_inset;
    double m_minZoom = 12;
    double m_maxZoom = 21;
    map::MapViewContent m_content;
    std::map<const QQuickItem *, MapCoordinate> m_items;
};

} // namespace qvn::vectormap
