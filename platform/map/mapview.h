// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemaplabels.h"
#include "platform/map/basemapstyle.h"
#include "platform/map/mapannotation.h"
#include "platform/map/mapcamera.h"
#include "platform/map/mapgesture.h"
#include "platform/map/mapgesturetracker.h"
#include "platform/map/mapoverlay.h"
#include "platform/map/maprastercache.h"
#include "platform/map/mapviewcontent.h"
#include "platform/map/systemmapview.h"

#include <QPointer>
#include <QQuickItem>
#include <optional>

class QQuickWindow;

namespace qvn {
class Clock;
class FrameTicker;
}

namespace qvn::map {

class MapAnnotationItem;
class MapGeometryItem;

/// The map view: a Qt Quick item that draws polygon and polyline overlays (scene-graph geometry
/// in local units, so a pan, pinch or turn changes only one transform), pictures pinned to
/// coordinates (annotations) and child items placed at coordinates, under a web-mercator camera
/// the user moves with touch, mouse, wheel and keys.
///
/// Camera moves from code are immediate or animated (0.35 s, driven by the frame ticker).
/// `regionChanging` fires on every change of what the view shows, `regionChanged` once a change
/// has ended (an immediate set, the end of an animation, a gesture let go or its fling stopped).
/// A tap is offered to the enabled annotations, topmost first (`annotationTapped`); otherwise it
/// is a map tap (`mapTapped`), which the caller may resolve with `overlaysAt`.
///
/// Drawing: the overlays lie in a child item under the annotations and placed items; while the
/// view is busy they are shown from a picture kept between frames (see MapRasterCache).
///
/// Invalid input (rings with too few points, non-finite coordinates or camera values) is
/// skipped and logged once per kind. Needs a hardware scene graph (OpenGL): the software
/// renderer draws no geometry, which the view reports once as an error. Main thread.
class MapView : public QQuickItem, public SystemMapView
{
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(double bearing READ bearing NOTIFY cameraChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY cameraChanged)
public:
    explicit MapView(QQuickItem *parent = nullptr);
    ~MapView() override;

    /// The camera with the item's current size and content inset.
    [[nodiscard]] MapCamera camera() const override;
    /// Moves the camera (its size is the item's; zoom and pitch are clamped). A camera with
    /// non-finite values is ignored.
    void setCamera(const MapCamera &camera, bool animated = false) override;
    void setRegion(
        MapCoordinate centre, double latitudeMetres, double longitudeMetres, bool animated) override;
    void showMercatorRect(MercatorPoint a, MercatorPoint b, QMarginsF padding, bool animated) override;
    [[nodiscard]] MapRegion region() const override;
    [[nodiscard]] QSizeF viewSize() const override { return size(); }
    [[nodiscard]] bool isInWindow() const override { return window() != nullptr; }
    [[nodiscard]] bool isAnimating() const override;
    void setContentInset(QMarginsF inset);
    /// Keeps every camera's zoom in [minimum, maximum] (1 and 22 to begin with), gestures
    /// included. Limits that are not finite or not in order are ignored.
    void setZoomLimits(double minimum, double maximum);
    [[nodiscard]] double zoom() const { return m_camera.zoom; }
    [[nodiscard]] double bearing() const { return m_camera.bearing; }
    [[nodiscard]] double pitch() const { return m_camera.pitch; }

    [[nodiscard]] std::optional<QPointF> pointForCoordinate(MapCoordinate coordinate) const override;
    [[nodiscard]] std::optional<MapCoordinate> coordinateForPoint(QPointF point) const override;

    /// Adds overlays on top of their level, in list order; an unusable overlay gets id 0 and is
    /// not drawn. One geometry rebuild for the whole call.
    QList<MapOverlayId> addOverlays(const QList<MapOverlay> &overlays, MapOverlayLevel level) override;
    MapOverlayId addOverlay(const MapOverlay &overlay, MapOverlayLevel level);
    void removeOverlays(const QList<MapOverlayId> &ids) override;
    /// Replaces the group `ids` with `overlays`: the first ones take the old ids in order (kept
    /// in their level, fills not cut again where the rings are unchanged), extra old ones are
    /// removed, extra new ones added to `level`. The group's ids, 0 for an unusable overlay.
    /// Draws as removeOverlays(ids) then addOverlays(overlays, level) would, when the group has
    /// one order and lies in `level`.
    QList<MapOverlayId> replaceOverlays(
        const QList<MapOverlayId> &ids, const QList<MapOverlay> &overlays, MapOverlayLevel level);
    /// Overlays under `point`, topmost first (the upper level first, later before earlier).
    /// Polygons: the even-odd rule over all rings, so a point in a hole is outside. Polylines:
    /// within half their width plus 4 points.
    [[nodiscard]] QList<MapOverlayId> overlaysAt(QPointF point) const;
    [[nodiscard]] int overlayCount() const;

    MapAnnotationId addAnnotation(const MapAnnotation &annotation) override;
    void updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation) override;
    /// Moves one annotation in place: its picture and node stay.
    void moveAnnotation(MapAnnotationId id, MapCoordinate coordinate) override;
    void removeAnnotation(MapAnnotationId id) override;
    [[nodiscard]] QList<MapAnnotationId> annotationIds() const override;
    [[nodiscard]] std::optional<MapAnnotation> annotation(MapAnnotationId id) const override;
    /// The topmost enabled annotation whose picture covers `point`.
    [[nodiscard]] std::optional<MapAnnotationId> annotationAt(QPointF point) const override;

    /// Draws `map` under every overlay in `colors`, replacing the base map before; nothing
    /// removes it (the overlays then lie on a plain background). Its names are placed anew by
    /// the style engine's symbol placement each time a camera change ends, so they never
    /// overlap; they take no taps and are not among `annotationIds`.
    void setBaseMap(const std::optional<BaseMap> &map, const BaseMapColors &colors);
    /// Whether the base map's points of interest are named (yes to begin with); applies from
    /// the next `setBaseMap`. Road names stay either way.
    void setBasePointsOfInterest(bool shown) { m_basePointsOfInterest = shown; }
    /// The base-map names shown now, in placement order.
    [[nodiscard]] QStringList baseLabelsShown() const;

    /// Keeps a child item centred on `coordinate` as the camera moves (the own-position view).
    void placeItem(QQuickItem *item, MapCoordinate coordinate) override;
    void releaseItem(QQuickItem *item) override;

    /// The frame source of animations and flings; not owned. Without one the view follows its
    /// window's frames.
    void setFrameTicker(FrameTicker *ticker);

    /// When on, `mapTapped` and `annotationTapped` come only once the double-tap time has
    /// passed on the view's clock without a second tap, so a double-tap zoom reports no tap.
    /// Off to begin with.
    void setTapWaitsForDoubleTap(bool wait);
    /// The clock a held tap waits on; not owned, and it must outlive the view. Without one the
    /// view waits on a system clock of its own.
    void setClock(Clock *clock);

    /// Polygons triangulated so far (a pan triangulates none).
    [[nodiscard]] long long triangulationCount() const;
    /// Times the stroke geometry of a level was rebuilt (zoom changes and overlay changes).
    [[nodiscard]] long long strokeBuildCount() const;
    /// Whether the overlays are shown from a kept picture now, and how many were drawn so far.
    [[nodiscard]] bool showsPicture() const;
    [[nodiscard]] long long pictureCount() const;

    /// Asks the window for 4× multisampling and no depth buffer for 2D content (the map blends
    /// everything it draws); call before the window is shown.
    static void requestMultisampling(QQuickWindow *window);

signals:
    void cameraChanged();
    void regionChanging();
    void regionChanged();
    void gestureBegan(qvn::map::MapGesture gesture);
    void annotationTapped(qvn::map::MapAnnotationId id);
    void mapTapped(QPointF point, qvn::map::MapCoordinate coordinate);

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void touchEvent(QTouchEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void touchUngrabEvent() override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyCamera(const MapCamera &camera);
    void onTick(double timestamp, double targetTimestamp);
    void startTicker();
    void onGestureEnded(MapGesture gesture, QPointF velocity);
    void onTap(QPointF point);
    void waitForSecondTap();
    void placeItems();
    void warnOnce(int kind, const char *message);
    void placeBaseLabels();
    void watchFrames(QQuickWindow *window);
    void overlaysChanged();
    void annotationsChanged();

    MapCamera m_camera;
    MapViewContent m_content;
    MapGeometryItem *m_geometry = nullptr; ///< child: the overlays drawn straight
    MapGeometryItem *m_picture = nullptr; ///< child: the overlays shown from a kept picture
    MapAnnotationItem *m_annotationItem = nullptr; ///< child
    MapRasterCache m_rasterCache;
    QMetaObject::Connection m_frameConnection;
    MapGestureTracker m_gestures;
    Clock *m_clock = nullptr; ///< the injected clock, else `m_ownClock`
    Clock *m_ownClock = nullptr; ///< a child system clock, made on the first held tap without one
    quint64 m_tapWait = 0; ///< the clock's token of the wait for the held tap; 0 while none
    QPointer<FrameTicker> m_ticker;
    FrameTicker *m_ownTicker = nullptr;

    struct Animation
    {
        MapCamera from;
        MapCamera to;
        std::optional<double> start;
    };
    std::optional<Animation> m_animation;
    QPointF m_flingVelocity;
    std::optional<double> m_lastTick;

    struct PlacedItem
    {
        QPointer<QQuickItem> item;
        MapCoordinate coordinate;
    };
    QList<PlacedItem> m_placed;

    QList<MapOverlayId> m_baseOverlays;
    BaseMapLabels m_baseLabels;
    /// Annotation id of each base-map name shown, with the name's index.
    QList<std::pair<MapAnnotationId, qsizetype>> m_labelAnnotations;
    double m_minZoom = MapCamera::minZoom;
    double m_maxZoom = MapCamera::maxZoom;
    unsigned m_warned = 0;
    bool m_basePointsOfInterest = true;
};

} // namespace qvn::map
