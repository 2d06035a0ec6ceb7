// SPDX-License-Identifier: MIT
#include "platform/map/mapview.h"

#include "platform/clock/systemclock.h"
#include "platform/map/logging.h"
#include "platform/map/mapannotationitem.h"
#include "platform/map/mapgeometryitem.h"
#include "platform/map/mapregionfit.h"
#include "platform/quickframeticker/quickwindowframeticker.h"

#include <QPointer>
#include <QQuickGraphicsConfiguration>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <algorithm>
#include <cmath>
#include <utility>

namespace qvn::map {

namespace {

// Runs an interactive map item: camera moves from callers, gestures, timed animations and flings
// meet in applyCamera(), which limits, stores and announces them. Camera and content changes end
// in polish(), and updatePolish() then chooses between the straight geometry and the cached
// picture for the coming frame. regionChanging accompanies the steps of a movement; regionChanged
// marks its end and places the base map's names again. Animation and fling share one ticker, which
// onTick() stops once neither is left.
constexpr double animationSeconds = 0.35;
constexpr double flingDecaySeconds = 0.3; // velocity falls to 1/e in this time
constexpr double flingStopSpeed = 20.0; // points per second

// Qt stamps input events in milliseconds, while the gesture tracker is fed seconds.
double seconds(const QInputEvent *event)
{
    return double(event->timestamp()) / 1000.0;
}

// Each value is a separate bit of m_warned, so a first camera warning silences later camera
// warnings but no other kind.
enum Warning { BadCamera = 1, BadOverlay = 2, BadAnnotation = 4, SoftwareRenderer = 8 };

} // namespace

MapView::MapView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope); // before any child is added
    // Under every placed item, annotations above overlays.
    m_geometry = new MapGeometryItem(MapGeometryItem::Kind::straight, m_content, this);
    m_geometry->setZ(-2);
    // Shares its height with the straight item, as updatePolish() shows just one of the two at a
    // time.
    m_picture = new MapGeometryItem(MapGeometryItem::Kind::picture, m_content, this);
    m_picture->setZ(-2);
    m_picture->setVisible(false);
    m_annotationItem = new MapAnnotationItem(m_content, this);
    m_annotationItem->setZ(-1);
    // Made inside a window, the view had no scene change of its own (the base class's
    // constructor told only itself).
    watchFrames(window());
    setActiveFocusOnTab(true);
    // Geometry and placed items may reach past the view's edges; without clipping they would paint
    // over neighbouring items.
    setClip(true);
    setAcceptTouchEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_camera.zoom = 16;
    // A new gesture takes over from any running motion. No regionChanged is sent for the motion
    // cut short; it comes when this gesture, or the fling after it, ends. The ticker is left
    // running and the next onTick() stops it.
    connect(&m_gestures, &MapGestureTracker::began, this, [this](MapGesture gesture) {
        m_animation.reset();
        m_flingVelocity = {};
        emit gestureBegan(gesture);
    });
    connect(&m_gestures, &MapGestureTracker::moved, this, &MapView::applyCamera);
    connect(
        &m_gestures, &MapGestureTracker::animateTo, this, [this](const MapCamera &c) { setCamera(c, true); });
    connect(&m_gestures, &MapGestureTracker::ended, this, &MapView::onGestureEnded);
    connect(&m_gestures, &MapGestureTracker::tapped, this, &MapView::onTap);
    connect(&m_gestures, &MapGestureTracker::tapHeld, this, &MapView::waitForSecondTap);
    // Names are placed again only once a movement has settled, not on every step. The second test
    // lets names still on show be removed when the label list has become empty.
    connect(this, &MapView::regionChanged, this, [this] {
        if (!m_baseLabels.labels().isEmpty() || !m_labelAnnotations.isEmpty())
            placeBaseLabels();
    });
}

MapView::~MapView() = default;

void MapView::warnOnce(int kind, const char *message)
{
    if (m_warned & unsigned(kind))
        return;
    m_warned |= unsigned(kind);
    qCWarning(lcPlatformMap) << "map view:" << message << "(further ones are skipped without a message)";
}

MapCamera MapView::camera() const
{
    MapCamera c = m_camera;
    // The stored camera carries no size; it is filled in on each read, so a resize never leaves
    // m_camera out of date.
    c.viewSize = size();
    return c;
}

void MapView::setCamera(const MapCamera &requested, bool animated)
{
    MapCamera target = requested;
    target.viewSize = size();
    // The inset belongs to the view and changes only through setContentInset(), so the one in the
    // requested camera is dropped.
    target.contentInset = m_camera.contentInset;
    if (!std::isfinite(target.centre.latitude) || !std::isfinite(target.centre.longitude)
        || !std::isfinite(target.zoom) || !std::isfinite(target.bearing) || !std::isfinite(target.pitch)) {
        warnOnce(BadCamera, "a camera with a value that is not finite was ignored");
        return;
    }
    target = target.normalized();
    target.zoom = std::clamp(target.zoom, m_minZoom, m_maxZoom);
    // onTick() serves the animation first, so a fling left here would resume after the animation
    // had finished.
    m_flingVelocity = {};
    // Without a window no ticker of the view's own can be made, so the camera jumps at once.
    // regionChanged is sent even if the camera was already there.
    if (!animated || !window()) {
        m_animation.reset();
        applyCamera(target);
        emit regionChanged();
        return;
    }
    // The start time stays empty until the first tick supplies it, so a delay before that frame
    // takes nothing off the animation.
    m_animation = Animation { camera(), target, std::nullopt };
    startTicker();
}

void MapView::setRegion(MapCoordinate centre, double latitudeMetres, double longitudeMetres, bool animated)
{
    const MapCamera current = camera();
    const MapCamera fitted = MapRegionFit::region(current, centre, latitudeMetres, longitudeMetres);
    // MapRegionFit reports unusable input only by returning the camera unchanged. An unchanged
    // result for a different centre is therefore a refusal; a NaN centre compares unequal to
    // everything and lands here too.
    if (fitted == current && !(centre == current.centre)) {
        warnOnce(BadCamera,
            "a region with a value that is not finite or not positive, or a view of no size, was ignored");
        return;
    }
    setCamera(fitted, animated);
}

void MapView::showMercatorRect(MercatorPoint a, MercatorPoint b, QMarginsF padding, bool animated)
{
    setCamera(MapRegionFit::mercatorRect(camera(), a, b, padding), animated);
}

MapRegion MapView::region() const
{
    const MapCamera c = camera();
    return c.isValid() ? c.visibleRegion() : MapRegion { c.centre, 0, 0 };
}

bool MapView::isAnimating() const
{
    // An animation counts from the moment it is set, before its first tick.
    return m_animation.has_value() || !m_flingVelocity.isNull();
}

void MapView::setContentInset(QMarginsF inset)
{
    if (!std::isfinite(inset.left()) || !std::isfinite(inset.top()) || !std::isfinite(inset.right())
        || !std::isfinite(inset.bottom())) {
        warnOnce(BadCamera, "a content inset that is not finite was ignored");
        return;
    }
    if (inset == m_camera.contentInset)
        return;
    // Written directly, because applyCamera() always puts the stored inset back. As this is a
    // single finished step, both region signals follow at once.
    m_camera.contentInset = inset;
    emit cameraChanged();
    emit regionChanging();
    emit regionChanged();
    placeItems();
    polish();
}

void MapView::setZoomLimits(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum) {
        warnOnce(BadCamera, "zoom limits that are not finite or not in order were ignored");
        return;
    }
    // Limits can narrow the range of MapCamera but not widen it.
    m_minZoom = std::max(minimum, MapCamera::minZoom);
    m_maxZoom = std::min(maximum, MapCamera::maxZoom);
    if (m_camera.zoom < m_minZoom || m_camera.zoom > m_maxZoom) {
        // Passing the unchanged camera is enough, since applyCamera() clamps it: a zoom of 18
        // under a new limit of 17 becomes 17.
        applyCamera(m_camera);
        emit regionChanged();
    }
}

void MapView::applyCamera(const MapCamera &requested)
{
    MapCamera next = requested.normalized();
    next.zoom = std::clamp(next.zoom, m_minZoom, m_maxZoom);
    // Sizes are cleared on both sides of the comparison, so a camera that came from camera() with
    // its size filled in does not look like a change.
    next.viewSize = {};
    next.contentInset = m_camera.contentInset;
    MapCamera current = m_camera;
    current.viewSize = {};
    if (next == current)
        return;
    // Stored before the signals go out, so handlers that call camera() or region() read the new
    // state.
    m_camera = next;
    emit cameraChanged();
    emit regionChanging();
    placeItems();
    polish();
}

std::optional<QPointF> MapView::pointForCoordinate(MapCoordinate coordinate) const
{
    const MapCamera c = camera();
    if (!c.isValid() || !coordinate.isValid())
        return std::nullopt;
    return c.pointForCoordinate(coordinate);
}

std::optional<MapCoordinate> MapView::coordinateForPoint(QPointF point) const
{
    const MapCamera c = camera();
    if (!c.isValid() || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    return c.coordinateForPoint(point);
}

QList<MapOverlayId> MapView::addOverlays(const QList<MapOverlay> &overlays, MapOverlayLevel level)
{
    QList<MapOverlayId> ids;
    ids.reserve(overlays.size());
    for (const MapOverlay &overlay : overlays) {
        const char *problem = nullptr;
        const MapOverlayId id = m_content.addOverlay(overlay, level, &problem);
        if (id == 0)
            warnOnce(BadOverlay, problem);
        // Refused overlays keep their place as 0, so result i belongs to input i. addOverlay()
        // relies on this when it takes front().
        ids.append(id);
    }
    overlaysChanged();
    return ids;
}

MapOverlayId MapView::addOverlay(const MapOverlay &overlay, MapOverlayLevel level)
{
    return addOverlays({ overlay }, level).front();
}

void MapView::removeOverlays(const QList<MapOverlayId> &ids)
{
    for (MapOverlayId id : ids)
        m_content.removeOverlay(id);
    overlaysChanged();
}

QList<MapOverlayId> MapView::replaceOverlays(
    const QList<MapOverlayId> &ids, const QList<MapOverlay> &overlays, MapOverlayLevel level)
{
    QList<MapOverlayId> out;
    out.reserve(overlays.size());
    // Index of the next overlay to place. It grows with each append to `out`, so the two sizes
    // stay equal and results line up with `overlays`.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (ids[i] == 0)
            continue;
        const char *problem = nullptr;
        // Ids are reused where possible: ids {5, 0, 7} with overlays A, B, C put A in 5, skip the
        // 0, put B in 7 and add C, returning {5, 7, new id}. Once the overlays run out, the
        // remaining ids are removed.
        if (kept < overlays.size() && m_content.replaceOverlay(ids[i], overlays[kept], &problem)) {
            out.append(ids[i]);
            ++kept;
            continue;
        }
        m_content.removeOverlay(ids[i]);
        // A problem means the overlay itself was refused, so it is recorded as 0 and passed over.
        // Without one, the same overlay is tried on the next id.
        if (problem) {
            warnOnce(BadOverlay, problem);
            out.append(0);
            ++kept;
        }
    }
    for (; kept < overlays.size(); ++kept) {
        const char *problem = nullptr;
        const MapOverlayId id = m_content.addOverlay(overlays[kept], level, &problem);
        if (id == 0)
            warnOnce(BadOverlay, problem);
        out.append(id);
    }
    // One notice covers the whole batch.
    overlaysChanged();
    return out;
}

QList<MapOverlayId> MapView::overlaysAt(QPointF point) const
{
    return m_content.overlaysAt(point, camera());
}

int MapView::overlayCount() const
{
    return m_content.overlayCount();
}

long long MapView::triangulationCount() const
{
    return m_content.triangulationCount();
}

MapAnnotationId MapView::addAnnotation(const MapAnnotation &annotation)
{
    const MapAnnotationId id = m_content.addAnnotation(annotation);
    if (id == 0)
        warnOnce(BadAnnotation, "an annotation with a coordinate or value that is not finite was not added");
    annotationsChanged();
    return id;
}

void MapView::updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation)
{
    if (m_content.updateAnnotation(id, annotation))
        annotationsChanged();
}

void MapView::moveAnnotation(MapAnnotationId id, MapCoordinate coordinate)
{
    if (m_content.moveAnnotation(id, coordinate))
        annotationsChanged();
}

void MapView::removeAnnotation(MapAnnotationId id)
{
    if (m_content.removeAnnotation(id))
        annotationsChanged();
}

QList<MapAnnotationId> MapView::annotationIds() const
{
    QList<MapAnnotationId> ids = m_content.annotationOrder();
    // The base map's names live in the same store as the caller's annotations, so they are
    // filtered out here to keep callers from handling them as their own.
    if (!m_labelAnnotations.isEmpty()) {
        ids.removeIf([this](MapAnnotationId id) {
            return std::any_of(m_labelAnnotations.begin(), m_labelAnnotations.end(),
                [id](const auto &label) { return label.first == id; });
        });
    }
    return ids;
}

void MapView::setBaseMap(const std::optional<BaseMap> &map, const BaseMapColors &colors)
{
    for (MapOverlayId id : std::as_const(m_baseOverlays))
        m_content.removeOverlay(id);
    m_baseOverlays.clear();
    m_baseLabels = {};
    if (map) {
        m_baseOverlays = addOverlays(BaseMapStyle::overlays(*map, colors), MapOverlayLevel::Base);
        // With no window to ask, a pixel ratio of 2 is assumed.
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 2.0;
        QList<BaseMapLabel> labels = BaseMapStyle::labels(*map);
        if (!m_basePointsOfInterest)
            labels.removeIf([](const BaseMapLabel &label) { return label.pointOfInterest; });
        m_baseLabels = BaseMapLabels(std::move(labels), colors, dpr);
    }
    // Must follow the change of m_baseLabels: the entries of m_labelAnnotations are indexes into
    // the former list until this call rebuilds them. With no map it just removes the old names.
    placeBaseLabels(); // tells the annotations
    // Needed when no map is given, as then overlays were removed without addOverlays() sending a
    // notice.
    overlaysChanged();
}

QStringList MapView::baseLabelsShown() const
{
    QStringList names;
    for (const auto &[id, index] : m_labelAnnotations)
        names.append(m_baseLabels.labels()[index].text);
    return names;
}

void MapView::placeBaseLabels()
{
    // Names are rebuilt from nothing at each placement, so their annotation ids do not last from
    // one settled region to the next.
    for (const auto &[id, index] : std::as_const(m_labelAnnotations))
        m_content.removeAnnotation(id);
    m_labelAnnotations.clear();
    const MapCamera now = camera();
    for (const BaseMapLabelPlacement &placed : m_baseLabels.place(now)) {
        MapAnnotation a;
        a.coordinate = placed.coordinate;
        a.image = m_baseLabels.image(placed.index);
        // A road's name is held to north, so it turns with its road while the map is being
        // turned; the next placement sets it upright again. Other names stay upright.
        if (!m_baseLabels.labels()[placed.index].line.isEmpty()) {
            // A placement rotation of 10 at a bearing of 30 is stored as 40 from north.
            a.rotation = placed.rotation + now.bearing;
            a.rotationFromNorth = true;
        }
        a.zPriority = -1e9; // under every marker
        a.enabled = false;
        // A name the store refuses returns 0 and is left out, so the list holds only ids that can
        // be removed later.
        if (const MapAnnotationId id = m_content.addAnnotation(a))
            m_labelAnnotations.append({ id, placed.index });
    }
    annotationsChanged();
}

std::optional<MapAnnotation> MapView::annotation(MapAnnotationId id) const
{
    return m_content.annotation(id);
}

std::optional<MapAnnotationId> MapView::annotationAt(QPointF point) const
{
    return m_content.annotationAt(point, camera());
}

void MapView::placeItem(QQuickItem *item, MapCoordinate coordinate)
{
    if (!item)
        return;
    if (!coordinate.isValid()) {
        warnOnce(BadAnnotation, "an item was not placed at a coordinate that is not finite");
        return;
    }
    // Positions are computed in this view's coordinates, so the item has to be its direct child.
    if (item->parentItem() != this)
        item->setParentItem(this);
    auto it = std::find_if(
        m_placed.begin(), m_placed.end(), [item](const PlacedItem &p) { return p.item == item; });
    // Placing a known item again only moves it, which keeps one entry for each item.
    if (it == m_placed.end())
        m_placed.append({ item, coordinate });
    else
        it->coordinate = coordinate;
    placeItems();
}

void MapView::releaseItem(QQuickItem *item)
{
    // Entries whose item pointer has become null are cleared out on the same pass. The released
    // item keeps its parent and last position.
    m_placed.removeIf([item](const PlacedItem &p) { return p.item == item || !p.item; });
}

void MapView::placeItems()
{
    const MapCamera c = camera();
    for (const PlacedItem &placed : std::as_const(m_placed)) {
        if (!placed.item)
            continue;
        const std::optional<QPointF> p = c.isValid() ? c.pointForCoordinate(placed.coordinate) : std::nullopt;
        // Visibility is rewritten on every placement, so hiding a placed item from outside lasts
        // only until the next camera step.
        placed.item->setVisible(p.has_value());
        // The item's middle sits on the coordinate: a 40 by 20 item for point (100, 50) goes to
        // (80, 40).
        if (p)
            placed.item->setPosition(*p - QPointF(placed.item->width() / 2.0, placed.item->height() / 2.0));
    }
}

void MapView::setFrameTicker(FrameTicker *ticker)
{
    // Otherwise the former ticker would keep calling onTick() alongside the new one.
    if (m_ticker)
        disconnect(m_ticker, nullptr, this, nullptr);
    m_ticker = ticker;
    if (m_ticker)
        connect(m_ticker, &FrameTicker::tick, this, &MapView::onTick);
    if (isAnimating())
        startTicker();
}

void MapView::startTicker()
{
    if (!m_ticker && window()) {
        delete m_ownTicker;
        m_ownTicker = new QuickWindowFrameTicker(window(), this);
        // setFrameTicker() calls back into startTicker() while something is moving. m_ticker is
        // set by then, so this branch is not entered a second time.
        setFrameTicker(m_ownTicker);
    }
    // Makes the first fling step use a time difference of 0 instead of the pause since the last
    // motion.
    m_lastTick.reset();
    if (m_ticker)
        m_ticker->start();
}

void MapView::onTick(double timestamp, double)
{
    if (m_animation) {
        if (!m_animation->start)
            m_animation->start = timestamp;
        const double t = (timestamp - *m_animation->start) / animationSeconds;
        const MapCamera target = m_animation->to;
        // Started at 10.00, a tick at 10.14 gives t = 0.14 / 0.35 = 0.4. From 1 on the exact
        // target is applied, so the end does not depend on the easing's rounding.
        applyCamera(t >= 1.0 ? target : MapCamera::eased(m_animation->from, target, t));
        if (t >= 1.0) {
            m_animation.reset();
            emit regionChanged();
        }
    } else if (!m_flingVelocity.isNull()) {
        const double dt = m_lastTick ? std::max(timestamp - *m_lastTick, 0.0) : 0.0;
        const MapCamera c = camera();
        const QPointF focal = c.focalPoint();
        // The fling drags the coordinate under the focal point along: 500 points per second over
        // 0.016 s shifts it 8 points.
        if (const std::optional<MapCoordinate> anchor = c.coordinateForPoint(focal))
            applyCamera(c.movedSoThat(*anchor, focal + m_flingVelocity * dt));
        // Decay follows elapsed time, not the number of frames. A fling of 1000 points per second
        // drops under the stop speed after about 0.3 × ln 50 ≈ 1.2 s.
        m_flingVelocity *= std::exp(-dt / flingDecaySeconds);
        if (std::hypot(m_flingVelocity.x(), m_flingVelocity.y()) < flingStopSpeed) {
            m_flingVelocity = {};
            emit regionChanged();
        }
    }
    m_lastTick = timestamp;
    if (!isAnimating() && m_ticker)
        m_ticker->stop();
}

void MapView::onGestureEnded(MapGesture, QPointF velocity)
{
    // With a fling to follow, regionChanged is left to onTick(), which sends it when the fling
    // stops. Without a window the gesture's end is final.
    if (!velocity.isNull() && window()) {
        m_flingVelocity = velocity;
        startTicker();
        return;
    }
    emit regionChanged();
}

void MapView::setTapWaitsForDoubleTap(bool wait)
{
    m_gestures.setTapWaitsForDoubleTap(wait);
}

void MapView::setClock(Clock *clock)
{
    if (m_tapWait != 0) {
        // The wait began on the clock before: the held tap is reported now.
        (m_clock ? m_clock : m_ownClock)->cancel(std::exchange(m_tapWait, 0));
        m_gestures.releaseHeldTap();
    }
    m_clock = clock;
}

void MapView::waitForSecondTap()
{
    // The system clock is created only when a wait is needed and no other clock was given.
    if (!m_clock && !m_ownClock)
        m_ownClock = new SystemClock(this);
    Clock &clock = m_clock ? *m_clock : *m_ownClock;
    // One wait at a time: a newer held tap waits its own full time.
    if (m_tapWait != 0)
        clock.cancel(m_tapWait);
    // The clock can outlive the view, so the callback checks that the view still exists.
    QPointer<MapView> self(this);
    m_tapWait = clock.callAfter(MapGestureTracker::doubleTapSeconds, [self] {
        if (!self)
            return;
        // Cleared before the tap is released: handlers run inside that call, and one that sets a
        // clock or starts a wait must not find the id of a call already made.
        self->m_tapWait = 0;
        self->m_gestures.releaseHeldTap();
    });
}

void MapView::onTap(QPointF point)
{
    // Annotations come before the map. A tap that hits none and has no coordinate under it is
    // reported by neither signal.
    if (const std::optional<MapAnnotationId> hit = annotationAt(point)) {
        emit annotationTapped(*hit);
        return;
    }
    if (const std::optional<MapCoordinate> coordinate = coordinateForPoint(point))
        emit mapTapped(point, *coordinate);
}

void MapView::requestMultisampling(QQuickWindow *window)
{
    // Starting from the window's own format keeps its other settings. Call this before the window
    // is created and its scene graph starts, since Qt reads both settings only then.
    QSurfaceFormat format = window->format();
    format.setSamples(4);
    window->setFormat(format);
    // Without a depth buffer the renderer draws everything back to front in one pass; with it,
    // every blended fragment (all of the map is blended) is depth-tested at each of the four
    // samples, which the software rasteriser pays for on every frame.
    QQuickGraphicsConfiguration config = window->graphicsConfiguration();
    config.setDepthBufferFor2D(false);
    window->setGraphicsConfiguration(config);
}

void MapView::watchFrames(QQuickWindow *window)
{
    // While a picture is kept every frame is looked at, so that still frames are counted.
    disconnect(m_frameConnection);
    // Dropping the state makes the first frame in a new window draw straight, not show a picture
    // kept for the former one.
    m_rasterCache.reset();
    if (window) {
        m_frameConnection = connect(window, &QQuickWindow::afterAnimating, this, [this] {
            if (m_rasterCache.hasPicture())
                polish();
        });
    }
    polish();
}

void MapView::overlaysChanged()
{
    // Only the straight item is told: a raised overlay revision makes the raster cache give up its
    // picture, so the next frame is drawn by this item.
    m_geometry->overlaysChanged();
    polish(); // the picture is drawn again or left, whichever the next frame decides
}

void MapView::annotationsChanged()
{
    // Leaves the overlay geometry alone, so moving a marker costs no new overlay work.
    m_annotationItem->annotationsChanged();
    polish();
}

long long MapView::strokeBuildCount() const
{
    return m_geometry->strokeBuildCount() + m_picture->strokeBuildCount();
}

bool MapView::showsPicture() const
{
    return m_picture->isVisible();
}

long long MapView::pictureCount() const
{
    return m_picture->pictureCount();
}

void MapView::updatePolish()
{
    const MapCamera live = camera();
    // The count comes from the item now on show, as that one drew the last frame.
    const long long primitives = m_picture->isVisible() ? m_picture->primitives() : m_geometry->primitives();
    // Adding the two revisions gives one number that rises with either: 3 + 7 = 10 becomes 11
    // after a single move.
    const MapRasterCache::Decision decision = m_rasterCache.next({ live, m_content.overlayRevision(),
        m_content.annotationSetRevision() + m_content.annotationMoveRevision(), primitives });
    if (!decision.usePicture) {
        m_geometry->drawStraight(live);
    } else {
        // Drawn before it is shown, so the transform below belongs to the new picture. On other
        // frames only the transform changes, which is what makes the picture cheap.
        if (decision.redrawPicture)
            m_picture->drawPicture(decision.pictureCamera, MapRasterCache::margin);
        m_picture->showPicture(decision.pictureToView);
    }
    m_geometry->setVisible(!decision.usePicture);
    m_picture->setVisible(decision.usePicture);
    // Annotations follow the live camera in both modes and are never part of the picture.
    m_annotationItem->setCamera(live);
    if (decision.wantsNextFrame && window())
        window()->update();
}

void MapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move of the item leaves the map as it is. A new size changes the visible region but
    // not the stored camera, so cameraChanged is not sent.
    if (newGeometry.size() != oldGeometry.size()) {
        emit regionChanging();
        emit regionChanged();
        placeItems();
        polish();
    }
}

void MapView::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watchFrames(value.window);
    if (change == ItemSceneChange && m_ownTicker) {
        // The old window's frames drive nothing any more; a new ticker follows the new window.
        m_ownTicker->deleteLater();
        // Both pointers are cleared first, so that startTicker() finds no ticker and builds one
        // for the current window.
        m_ownTicker = nullptr;
        m_ticker = nullptr;
        if (isAnimating())
            startTicker();
    }
    QQuickItem::itemChange(change, value);
}

void MapView::touchEvent(QTouchEvent *event)
{
    if (event->type() == QEvent::TouchCancel) {
        m_gestures.touchCancel();
        event->accept();
        return;
    }
    QList<MapGestureTracker::TouchPoint> down;
    for (const QEventPoint &point : event->points()) {
        // The tracker gets just the fingers still down and learns of a lifted one by its absence:
        // two fingers with one released arrive as a list of one.
        if (point.state() != QEventPoint::Released)
            down.append({ point.id(), mapFromScene(point.scenePosition()) });
    }
    m_gestures.touchUpdate(down, seconds(event), camera());
    event->accept();
}

void MapView::touchUngrabEvent()
{
    // Once the grab is lost no release will arrive, so the gesture has to be ended here.
    m_gestures.touchCancel();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    // Keys reach keyPressEvent() only while the view has focus, so a click takes it.
    forceActiveFocus(Qt::MouseFocusReason);
    m_gestures.mousePress(event->position(), event->modifiers(), seconds(event));
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    m_gestures.mouseMove(event->position(), seconds(event), camera());
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    m_gestures.mouseRelease(event->position(), seconds(event), camera());
    event->accept();
}

void MapView::mouseUngrabEvent()
{
    // The tracker's touch cancel serves the mouse too, as a lost mouse grab also brings no
    // release.
    m_gestures.touchCancel();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // Only vertical turning counts; Qt gives it in eighths of a degree, so a common wheel notch is
    // 120.
    m_gestures.wheel(event->position(), event->angleDelta().y(), seconds(event), camera());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    // Keys the tracker does not use go to the base class, which leaves the event unaccepted so
    // that a parent item can have it.
    if (m_gestures.key(event->key(), event->modifiers(), camera()))
        event->accept();
    else
        QQuickItem::keyPressEvent(event);
}

} // namespace qvn::map

#include "moc_mapview.cpp"
