// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemap.h"
#include "platform/map/mapcamera.h"
#include "platform/map/mapgesture.h"
#include "platform/map/mapoverlay.h"
#include "platform/mapstyle/styledocument.h"
#include "platform/vectormap/vectorlabels.h"
#include "platform/vectormap/vectormapview.h"
#include "platform/vectormap/vectorsources.h"

#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <functional>
#include <optional>
#include <set>

namespace qvn {
class Clock;
class FrameTicker;
}

namespace qvn::map {
class MapView;
}

namespace qvn::vectormap {

class VectorExtrusionItem;

/// The vector map view: draws a style document (MapLibre format, version 8, read by the style
/// engine) over its GeoJSON sources and the offline base map, on the view core's map items.
///
/// Drawing: the style's layers in order. Runs of "fill" and "line" layers are overlays of a
/// view-core map item (each layer keeps its place when it is drawn again); each "fill-extrusion"
/// layer is a VectorExtrusionItem between them; "symbol" labels and the annotations lie on top
/// (labels under annotations), placed again whenever a camera change ends; "background" fills
/// the item. Tiled sources ("omt") draw from the base map given with `setBaseMap`, split by
/// tile layer. "circle" layers draw their discs as pictures over every flat layer and extrusion and under the
/// labels, each layer over the one before. Layers of other types ("raster", …) draw nothing. Sources and
/// layers may be added to a loaded style (`addGeoJsonSource`, `addLayer`), read as the document's own are. A
/// layer whose source changed, whose visibility changed or whose zoom-dependent values changed at the end of
/// a camera change is drawn again; nothing else is.
///
/// Input: the bottom map item takes the gestures (pan, pinch, rotate, tilt, double tap, wheel,
/// keys); a tap goes to an enabled annotation under it, else to `VectorMapDelegate::didTap`.
/// Delegate calls are queued and delivered from the event loop.
///
/// Camera: zoom limited to `setZoomLimits` (12–21 to begin with), pitch to 60°, animations
/// (0.35 s for animated moves, the given duration for `setCamera`) ease in and out and run on
/// the frame ticker (`setFrameTicker`, else the window's frames). Fonts: the three Noto Sans
/// faces bundled with the view. Main thread.
class VectorMapItem : public QQuickItem, public VectorMapView
{
    Q_OBJECT
    Q_PROPERTY(bool styleLoaded READ hasStyle NOTIFY styleLoadedChanged)
public:
    explicit VectorMapItem(QQuickItem *parent = nullptr);
    ~VectorMapItem() override;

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
    /// Labels keep out of the square of this side (points) around a placed item's centre:
    /// the own position's dot and ring, not its see-through heading cone.
    static constexpr double kItemKeepOutSide = 40;
    /// An empty item over the whole map, above labels and annotations.
    [[nodiscard]] QQuickItem *overlayParent() const override { return m_overlay; }

    [[nodiscard]] MapCoordinate centerCoordinate() const override;
    [[nodiscard]] double zoomLevel() const override;
    [[nodiscard]] double direction() const override;
    [[nodiscard]] double pitch() const override;
    [[nodiscard]] VectorCamera camera() const override;
    void setZoomLimits(double minimum, double maximum) override;
    void setCenterCoordinate(MapCoordinate centre, double zoom, bool animated) override;
    void setCenterCoordinate(MapCoordinate centre, double zoom, double direction, bool animated) override;
    void setDirection(double direction, bool animated) override;
    [[nodiscard]] VectorInsets contentInset() const override;
    void setContentInset(const VectorInsets &inset) override;
    void setVisibleCoordinateBounds(MapCoordinate southWest, MapCoordinate northEast,
        const VectorInsets &padding, bool animated) override;
    void setCamera(const VectorCamera &camera, double durationSeconds) override;
    [[nodiscard]] double metresPerPoint(double latitude) const override;
    [[nodiscard]] std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const override;
    [[nodiscard]] std::optional<MapCoordinate> coordinateForPoint(QPointF point) const override;
    [[nodiscard]] QSizeF viewSize() const override { return size(); }
    [[nodiscard]] bool isInWindow() const override { return window() != nullptr; }
    [[nodiscard]] bool isAnimating() const override { return m_animation.has_value(); }
    void setTapWaitsForDoubleTap(bool wait) override;

    // ---- beyond the interface ----

    /// The base map the tiled sources draw from; nothing draws them empty.
    void setBaseMap(const std::optional<map::BaseMap> &baseMap);
    /// The frame source of camera animations; not owned. Without one the window's frames.
    void setFrameTicker(FrameTicker *ticker);
    /// The clock a tap waits on for a second one (`setTapWaitsForDoubleTap`); not owned, and
    /// it must outlive the item. Without one the wait runs on the system clock.
    void setClock(Clock *clock);
    /// The camera in the view core's terms (size and inset included).
    [[nodiscard]] map::MapCamera mapCamera() const;
    /// Moves the camera at once, without telling the delegate of a programmatic move first
    /// (benchmarks and tests stepping through frames).
    void setMapCamera(const map::MapCamera &camera);
    /// The style document drawn now (empty before the first load).
    [[nodiscard]] const mapstyle::StyleDocument &style() const { return m_style; }
    /// Labels shown now, in placement order.
    [[nodiscard]] QStringList labelsShown() const;
    /// Times layers were drawn again since the style loaded (one per layer and change).
    [[nodiscard]] long long layerBuildCount() const { return m_layerBuilds; }
    /// The bottom map item, which takes the gestures.
    [[nodiscard]] map::MapView *groundView() const { return m_ground; }

signals:
    void styleLoadedChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    enum class LayerKind { none, background, flat, extrusion, symbol, circle };
    struct LayerState
    {
        LayerKind kind = LayerKind::none;
        map::MapView *view = nullptr;
        map::MapOverlayLevel level = map::MapOverlayLevel::Base;
        VectorExtrusionItem *extrusion = nullptr;
        QList<map::MapOverlayId> overlays;
        long long sourceRevision = -1;
        std::vector<mapstyle::StyleValue> signature;
        bool visible = true;
        std::vector<VectorLabelSource> labels;
        QList<map::MapAnnotationId> circles; ///< on the top view, under the labels
    };
    struct CameraAnimation
    {
        map::MapCamera from;
        map::MapCamera to;
        double seconds = 0;
        std::optional<double> start;
    };

    void applyStyle(mapstyle::StyleDocument document);
    void buildLayers();
    void clearLayers();
    void refreshLayers(bool placeLabels);
    void refreshLayer(std::size_t index, double zoom);
    void drawCircles(LayerState &state, std::size_t index, bool shown, double zoom);
    /// Annotations of the view's own drawing (labels, discs), hidden from the owner.
    [[nodiscard]] bool isOwnPicture(map::MapAnnotationId id) const;
    /// Rebuilds the layers that draw from `sourceId`, and the labels when one of them is a symbol layer.
    void refreshSource(const QString &sourceId);
    void placeLabels();
    /// The pictures over the map other than labels, in view points for `camera`: annotations'
    /// images and the middle of each placed item (`kItemKeepOutSide`).
    [[nodiscard]] std::vector<QRectF> markerBoxes(const map::MapCamera &camera) const;
    /// Places the labels again when a picture over the map moved from `before` onto a shown
    /// label or off a label that yielded to it (boxes in view points; empty for none).
    void markerMoved(const QRectF &before, const QRectF &after);
    [[nodiscard]] QRectF annotationBox(map::MapAnnotationId id, const map::MapCamera &camera) const;
    [[nodiscard]] QRectF itemBox(
        const QQuickItem *item, MapCoordinate at, const map::MapCamera &camera) const;
    void syncMirrors();
    void moveCamera(map::MapCamera target, double seconds);
    void onTick(double timestamp, double targetTimestamp);
    void startTicker();
    void post(std::function<void(VectorMapDelegate &)> call);
    void onGroundRegionChanging();
    void onGroundRegionChanged();
    void onGesture(map::MapGesture gesture);
    void onGroundTap(QPointF point);
    [[nodiscard]] qreal devicePixelRatio() const;
    [[nodiscard]] bool layerShown(std::size_t index, double zoom) const;
    void registerFonts();

    VectorMapDelegate *m_delegate = nullptr;
    map::MapView *m_ground = nullptr;
    map::MapView *m_top = nullptr;
    QQuickItem *m_overlay = nullptr;
    QList<QQuickItem *> m_bands; ///< map items and extrusion items between ground and top
    mapstyle::StyleDocument m_style;
    VectorSources m_sources;
    std::vector<LayerState> m_layers;
    QHash<QString, std::size_t> m_layerIndex;
    bool m_styleLoaded = false;
    quint64 m_styleGeneration = 0;
    std::optional<map::BaseMap> m_baseMap;

    VectorLabelPictures m_pictures;
    QList<map::MapAnnotationId> m_labelIds;
    QSet<map::MapAnnotationId> m_circleIds; ///< every circle layer's discs

    QStringList m_labelTexts;
    std::vector<VectorPlacedLabel> m_shownLabels; ///< as last placed
    std::vector<VectorPlacedLabel> m_yieldedLabels; ///< left out for a picture over them
    /// Items placed on the map (the own position), with where they stand.
    QList<std::pair<QPointer<QQuickItem>, MapCoordinate>> m_placedItems;

    QPointer<FrameTicker> m_ticker;
    FrameTicker *m_ownTicker = nullptr;
    std::optional<CameraAnimation> m_animation;
    bool m_lastMoveAnimated = false;
    bool m_changingPosted = false;
    bool m_gestureActive = false;
    long long m_layerBuilds = 0;
    double m_lastRefreshZoom = -1;
};

} // namespace qvn::vectormap
