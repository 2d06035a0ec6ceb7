// SPDX-License-Identifier: MIT
#include "map/mapkitcoordinator.h"

#include "map/logging.h"
#include "map/navmapoverlays.h"
#include "map/navmarkerview.h"
#include "map/navmemkview.h"
#include "platform/clock/clock.h"
#include "platform/map/mapcamera.h"
#include "platform/map/maphittest.h"
#include "platform/map/systemmapview.h"
#include "platform/map/webmercator.h"
#include "ui/themecolor.h"
#include "venue/location/smoothedposition.h"

#include <QHash>
#include <cmath>
#include <numbers>

namespace qvn {

using map::MapCamera;
using map::MapCoordinate;
using map::MapOverlay;
using map::MapOverlayLevel;

namespace {

constexpr double kMetresPerDegreeLat = 111132.0;
constexpr double kMetresPerDegreeLon = 111320.0;
constexpr double kEyeHeights = 1.5; // the view's eye height in view heights
constexpr double kRadians = std::numbers::pi / 180.0;
/// 50 of the 2^28 points across the world of the phone's map framework: the smallest fit.
constexpr double kMinFitMercator = 50.0 / 268435456.0;

enum Warning { BadCamera = 1, BadPosition = 2 };

/// Flat-earth metres between two coordinates, as the follow camera measures them.
double metresBetween(NavLonLat a, NavLonLat b)
{
    const double meanLat = (a.lat + b.lat) / 2 * kRadians;
    const double x = (b.lon - a.lon) * std::cos(meanLat) * kMetresPerDegreeLon;
    const double y = (b.lat - a.lat) * kMetresPerDegreeLat;
    return std::hypot(x, y);
}

bool finite(NavLonLat p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat);
}

NavLonLat lonLat(MapCoordinate c)
{
    return { c.longitude, c.latitude };
}

/// Metres per point for a camera distance over a view of `height` points.
double metresPerPointAt(double distance, double height)
{
    return distance / (kEyeHeights * std::max(height, 1.0));
}

double zoomForDistance(double distance, double height, double latitude)
{
    return map::WebMercator::zoomForMetresPerPoint(metresPerPointAt(distance, height), latitude);
}

/// Even-odd over the outer ring and its holes, so a tap in a courtyard is outside the room.
bool unitPolygonContains(const NavPolygon &polygon, NavLonLat p)
{
    if (polygon.isEmpty() || polygon.front().size() < 3)
        return false;
    QList<QList<QPointF>> rings;
    for (const NavRing &ring : polygon) {
        if (ring.size() < 3)
            continue;
        QList<QPointF> points;
        points.reserve(ring.size());
        for (const NavLonLat &c : ring)
            points.append({ c.lon, c.lat });
        rings.append(std::move(points));
    }
    return map::MapHitTest::polygonContains(rings, { p.lon, p.lat });
}

} // namespace

MapKitCoordinator::MapKitCoordinator(
    MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_clock(clock)
    , m_smoothed(new SmoothedPosition(ticker, appState, this))
{
    QPointer<MapKitCoordinator> self(this);
    m_smoothed->onFrame = [self](const SmoothedPosition::Frame &frame) {
        if (!self)
            return;
        self->m_followBearing = frame.bearing;
        self->applyFrame({ frame.coordinate, frame.heading, frame.bearing }, false);
    };
    m_smoothed->isVisible = [self] { return self && self->m_map && self->m_map->isInWindow(); };
}

MapKitCoordinator::~MapKitCoordinator()
{
    if (m_map && m_meView)
        m_map->releaseItem(m_meView);
    delete m_meView.data();
}

void MapKitCoordinator::warnOnce(int kind, const char *message)
{
    if (m_warned & unsigned(kind))
        return;
    m_warned |= unsigned(kind);
    qCWarning(lcMap) << "system map:" << message << "(further ones are skipped without a message)";
}

void MapKitCoordinator::setMap(map::SystemMapView *map)
{
    if (map == m_map)
        return;
    if (m_map && m_meView)
        m_map->releaseItem(m_meView);
    m_map = map;
    m_meOnMap = false;
}

void MapKitCoordinator::showStartRegion(NavLonLat campusCentre)
{
    if (m_map && finite(campusCentre))
        m_map->setRegion(NavMapOverlays::coordinate(campusCentre), 600, 600, false);
}

NavMeMKView *MapKitCoordinator::meView() const
{
    return m_meView;
}

QList<map::MapAnnotationId> MapKitCoordinator::markerAnnotations() const
{
    QList<map::MapAnnotationId> ids;
    for (const PointAnnotation &p : m_points)
        ids.append(p.id);
    return ids;
}

QColor MapKitCoordinator::accent() const
{
    return ThemeColor::resolve(ThemeColor::Token::accent, m_dark, m_scene.marauder());
}

// ---- update pass ----

void MapKitCoordinator::update(bool dark, FriendInfoFunction friendInfo)
{
    m_dark = dark;
    m_friendInfo = std::move(friendInfo);
    ownPositionAndFollow();
    syncGroups();
}

void MapKitCoordinator::ownPositionAndFollow()
{
    if (m_meView)
        m_meView->setPulsing(!m_scene.guiding());
    if (!m_map)
        return;
    const bool guiding = m_scene.guiding();
    if (m_wasGuiding && !guiding) {
        MapCamera north = m_map->camera();
        north.bearing = 0;
        m_map->setCamera(north, false);
    }
    m_wasGuiding = guiding;
    const std::optional<NavFollow> &follow = m_scene.follow();
    if (follow && (!m_lastRecenter || *m_lastRecenter != follow->recenterId)) {
        m_lastRecenter = follow->recenterId;
        m_pendingRecenter = true;
    }
    if (!follow)
        m_lastFollowCam.reset();
    m_follow = follow;
    std::optional<double> bearing;
    if (m_follow && std::isfinite(m_follow->bearing))
        bearing = m_follow->bearing;
    m_smoothed->setBearing(bearing, m_pendingRecenter);

    const std::optional<NavMe> &me = m_scene.me();
    if (me && !finite(me->coordinate))
        warnOnce(BadPosition, "an own position that is not finite was not drawn");
    if (!me || !finite(me->coordinate)) {
        m_smoothed->reset();
        removeMe();
        return;
    }
    m_smoothed->update(*me);
    if (const auto &display = m_smoothed->smoother().display()) {
        applyFrameWithRecenter({ NavLonLat { display->coord.lon, display->coord.lat }, display->heading,
                                   m_smoothed->bearing().value },
            m_pendingRecenter);
        if (m_meView)
            m_meView->setOpacity(me->stale ? 0.5 : 1.0);
    }
}

void MapKitCoordinator::applyFrameWithRecenter(const Frame &frame, bool recenter)
{
    m_followBearing = frame.bearing;
    if (recenter && m_follow)
        m_cameraHoldUntil = m_clock.now() + kHoldSeconds;
    applyFrame(frame, recenter);
}

void MapKitCoordinator::applyFrame(const Frame &frame, bool recenter)
{
    m_meHeading = frame.heading;
    placeMe(frame.coordinate);
    if (!m_follow)
        return;
    // A plain follow step starts from the camera as it is, so one taken while the recentring
    // animation still runs would stop its zoom half way (a slow frame rate makes it outlast the hold).
    if (recenter)
        followCamera(frame.coordinate, true);
    else if (m_clock.now() >= m_cameraHoldUntil && !(m_map && m_map->isAnimating()))
        followCamera(frame.coordinate, false);
}

void MapKitCoordinator::placeMe(NavLonLat at)
{
    m_meCoordinate = at;
    if (!m_map)
        return;
    const bool added = !m_meOnMap;
    if (added) {
        // The own-position view is made once and taken back for every later showing.
        if (!m_meView)
            m_meView = new NavMeMKView;
        else
            m_meView->prepareForReuse();
        m_meView->setVisible(true);
        const std::optional<NavMe> &me = m_scene.me();
        m_meView->setOpacity(me && me->stale ? 0.5 : 1.0);
        m_meView->setPulsing(!m_scene.guiding());
    }
    m_map->placeItem(m_meView, NavMapOverlays::coordinate(at));
    m_meOnMap = true;
    updateMeView();
}

void MapKitCoordinator::removeMe()
{
    if (!m_meOnMap)
        return;
    m_meOnMap = false;
    if (m_map && m_meView)
        m_map->releaseItem(m_meView);
    if (m_meView)
        m_meView->setVisible(false);
}

void MapKitCoordinator::updateMeView()
{
    if (!m_meView || !m_map)
        return;
    m_meView->updateCone(m_meHeading, m_map->camera().bearing, m_scene.marauder(), m_dark);
}

// ---- follow camera ----

void MapKitCoordinator::followCamera(NavLonLat at, bool animated)
{
    if (!m_map || !m_follow)
        return;
    const double bearing = m_followBearing.value_or(m_follow->bearing);
    if (!finite(at) || !std::isfinite(bearing)) {
        warnOnce(BadCamera, "a follow camera with a value that is not finite was skipped");
        return;
    }
    if (!m_pendingRecenter && m_lastFollowCam) {
        const double moved = metresBetween(m_lastFollowCam->first, at);
        const double turned = std::remainder(bearing - m_lastFollowCam->second, 360.0);
        if (moved < 0.005 && std::abs(turned) < 0.05)
            return;
    }
    const QSizeF size = m_map->viewSize();
    if (!(size.height() > 1))
        return; // not laid out: a pending recentre waits for the first laid-out frame
    const bool recenter = m_pendingRecenter;
    m_pendingRecenter = false;
    m_lastFollowCam = std::make_pair(at, bearing);

    const double height = size.height();
    double metresPerPoint = 0;
    const auto top = m_map->coordinateForPoint({ size.width() / 2, 0 });
    const auto bottom = m_map->coordinateForPoint({ size.width() / 2, height });
    if (top && bottom)
        metresPerPoint = metresBetween(lonLat(*top), lonLat(*bottom)) / height;
    MapCamera camera = m_map->camera();
    double zoom = camera.zoom;
    const double distance = kEyeHeights * height * camera.metresPerPoint();
    if (recenter && metresPerPoint > 0 && distance > 0 && std::isfinite(m_follow->zoom)) {
        const double followMpp = map::WebMercator::metresPerPoint(at.lat, m_follow->zoom);
        const double wanted
            = std::clamp(distance * followMpp / metresPerPoint, kMinFollowDistanceM, kMaxFollowDistanceM);
        metresPerPoint *= wanted / distance;
        zoom = zoomForDistance(wanted, height, at.lat);
    }
    const double fraction = std::isfinite(m_follow->topInsetFraction) ? m_follow->topInsetFraction : 0;
    const double offset = metresPerPoint * height * 0.5 * fraction;
    NavLonLat centre = at;
    centre.lat += std::cos(bearing * kRadians) * offset / kMetresPerDegreeLat;
    centre.lon += std::sin(bearing * kRadians) * offset / (std::cos(at.lat * kRadians) * kMetresPerDegreeLon);
    camera.centre = NavMapOverlays::coordinate(centre);
    camera.zoom = zoom;
    camera.pitch = 0;
    camera.bearing = bearing;
    m_map->setCamera(camera, animated);
}

// ---- groups ----

void MapKitCoordinator::syncGroups()
{
    if (!m_map)
        return;
    const bool appearanceChanged = !m_lastDark || *m_lastDark != m_dark;
    m_lastDark = m_dark;
    syncBuildings(appearanceChanged);
    syncUnits();
    syncRoute();
    syncMarkers(appearanceChanged);
    syncCamera();
}

void MapKitCoordinator::syncBuildings(bool appearanceChanged)
{
    const qint64 revision = m_scene.buildingShapesRevision();
    if (revision == m_lastBuildings && !appearanceChanged)
        return;
    m_lastBuildings = revision;
    if (m_buildingsShown)
        m_map->removeOverlays(m_buildingOverlays);
    m_buildingOverlays.clear();
    m_buildingLooks.clear();
    const QColor tint = accent();
    for (const NavBuildingPolygon &polygon : NavMapOverlays::buildingPolygons(m_scene.buildingShapes()))
        m_buildingLooks.append(NavMapOverlays::render(polygon, tint));
    m_buildingsShown = false;
    applyBuildingVisibility();
}

void MapKitCoordinator::applyBuildingVisibility()
{
    if (!m_map)
        return;
    const double zoom = m_scene.visibleZoom();
    const bool wanted = m_scene.buildingsMode() != NavBuildingsMode::off && !m_buildingLooks.isEmpty()
        && zoom >= kBuildingsMinZoom && zoom <= kBuildingsMaxZoom;
    if (wanted == m_buildingsShown)
        return;
    if (wanted) {
        m_buildingOverlays = m_map->addOverlays(m_buildingLooks, MapOverlayLevel::AboveRoads);
    } else {
        m_map->removeOverlays(m_buildingOverlays);
        m_buildingOverlays.clear();
    }
    m_buildingsShown = wanted;
}

void MapKitCoordinator::syncUnits()
{
    const qint64 revision = m_scene.unitsRevision();
    if (revision == m_lastUnits)
        return;
    m_lastUnits = revision;
    m_map->removeOverlays(m_unitOverlays);
    QList<MapOverlay> looks;
    for (const NavUnitPolygon &polygon : NavMapOverlays::unitPolygons(m_scene.units()))
        looks.append(NavMapOverlays::render(polygon));
    m_unitOverlays = m_map->addOverlays(looks, MapOverlayLevel::AboveRoads);
}

void MapKitCoordinator::syncRoute()
{
    const qint64 revision = m_scene.routeRevision();
    if (revision == m_lastRoute)
        return;
    m_lastRoute = revision;
    m_map->removeOverlays(m_routeOverlays);
    m_routeOverlays.clear();
    const QList<NavRoutePolyline> lines = NavMapOverlays::routePolylines(
        m_scene.routeLines(), m_scene.routeDimmedLines(), m_scene.marauder());
    if (lines.isEmpty())
        return;
    const QColor tint = accent();
    QList<MapOverlay> looks;
    for (const NavRoutePolyline &line : lines)
        looks.append(NavMapOverlays::render(line, tint));
    m_routeOverlays = m_map->addOverlays(looks, MapOverlayLevel::AboveLabels);
}

map::MapAnnotation MapKitCoordinator::markerAnnotation(const NavMarker &marker) const
{
    NavMarkerView::Context context;
    context.dark = m_dark;
    context.parchment = m_scene.marauder();
    context.accent = accent();
    context.friendInfo = m_friendInfo;
    return NavMarkerView::annotation(marker, context);
}

void MapKitCoordinator::syncMarkers(bool appearanceChanged)
{
    const qint64 revision = m_scene.markersRevision();
    if (revision == m_lastMarkers && !appearanceChanged)
        return;
    m_lastMarkers = revision;
    const QList<NavMarker> &markers = m_scene.markers();
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < m_points.size(); ++i)
        byId.insert(m_points[i].marker.id, i);
    bool inPlace = !appearanceChanged && markers.size() == m_points.size();
    for (qsizetype i = 0; inPlace && i < markers.size(); ++i) {
        const auto it = byId.constFind(markers[i].id);
        inPlace = it != byId.constEnd() && m_points[*it].marker.kind == markers[i].kind
            && m_points[*it].marker.title == markers[i].title;
    }
    if (inPlace) {
        for (const NavMarker &marker : markers) {
            PointAnnotation &point = m_points[byId.value(marker.id)];
            if (point.marker.coordinate == marker.coordinate)
                continue;
            point.marker.coordinate = marker.coordinate;
            m_map->moveAnnotation(point.id, NavMapOverlays::coordinate(marker.coordinate));
        }
        return;
    }
    for (const PointAnnotation &point : std::as_const(m_points))
        m_map->removeAnnotation(point.id);
    m_points.clear();
    for (const NavMarker &marker : markers) {
        if (const map::MapAnnotationId id = m_map->addAnnotation(markerAnnotation(marker)))
            m_points.append({ id, marker });
    }
}

void MapKitCoordinator::syncCamera()
{
    const std::optional<NavCameraCommand> &command = m_scene.camera();
    if (!command || (m_lastCamera && *m_lastCamera == command->id))
        return;
    m_lastCamera = command->id;
    applyCameraCommand(*command);
}

void MapKitCoordinator::applyCameraCommand(const NavCameraCommand &command)
{
    if (command.fit && command.fit->size() == 2) {
        const NavLonLat a = command.fit->at(0), b = command.fit->at(1);
        if (!finite(a) || !finite(b)) {
            warnOnce(BadCamera, "a camera command with a value that is not finite was skipped");
            return;
        }
        const map::MercatorPoint pa = map::WebMercator::project(NavMapOverlays::coordinate(a));
        const map::MercatorPoint pb = map::WebMercator::project(NavMapOverlays::coordinate(b));
        const map::MercatorPoint low { std::min(pa.x, pb.x), std::min(pa.y, pb.y) };
        const map::MercatorPoint high { low.x + std::max(std::abs(pa.x - pb.x), kMinFitMercator),
            low.y + std::max(std::abs(pa.y - pb.y), kMinFitMercator) };
        m_map->showMercatorRect(low, high, QMarginsF(50, 120, 70, 260), command.animated);
        return;
    }
    if (!finite(command.center) || !std::isfinite(command.zoom)
        || (command.bearing && !std::isfinite(*command.bearing))) {
        warnOnce(BadCamera, "a camera command with a value that is not finite was skipped");
        return;
    }
    const QSizeF size = m_map->viewSize();
    const double span
        = std::max(size.width(), 320.0) * map::WebMercator::metresPerPoint(command.center.lat, command.zoom);
    const MapCoordinate centre = NavMapOverlays::coordinate(command.center);
    if (!command.bearing) {
        m_map->setRegion(centre, span, span, command.animated);
        return;
    }
    MapCamera camera = m_map->camera();
    camera.centre = centre;
    camera.zoom = zoomForDistance(1.4 * span, size.height(), command.center.lat);
    camera.pitch = 0;
    camera.bearing = *command.bearing;
    m_map->setCamera(camera, command.animated);
}

// ---- input ----

void MapKitCoordinator::handleTap(QPointF point)
{
    if (!m_map)
        return;
    if (m_map->annotationAt(point))
        return; // marker selection handles it
    const std::optional<MapCoordinate> at = m_map->coordinateForPoint(point);
    if (!at)
        return;
    const NavLonLat tapped = lonLat(*at);
    if (m_scene.onTapPoint && m_scene.onTapPoint(tapped))
        return;
    const QList<NavUnitShape> &units = m_scene.units();
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        if (unit->typeKey == u"corridor" || unit->ghost)
            continue;
        for (const NavPolygon &polygon : unit->polygons) {
            if (unitPolygonContains(polygon, tapped)) {
                if (m_scene.onTapUnit)
                    m_scene.onTapUnit(unit->id);
                return;
            }
        }
    }
    if (m_scene.onTapEmpty)
        m_scene.onTapEmpty();
}

void MapKitCoordinator::didSelectAnnotation(map::MapAnnotationId id)
{
    for (const PointAnnotation &point : std::as_const(m_points)) {
        if (point.id == id) {
            if (m_scene.onTapMarker)
                m_scene.onTapMarker(point.marker.id);
            return;
        }
    }
}

void MapKitCoordinator::handleUserGesture()
{
    m_lastFollowCam.reset();
    m_follow.reset();
    m_smoothed->setBearing(std::nullopt, false);
    if (m_scene.onUserPan)
        m_scene.onUserPan();
}

void MapKitCoordinator::visibleRegionDidChange()
{
    updateMeView();
    reportRegion();
}

void MapKitCoordinator::regionDidChange()
{
    reportRegion();
}

void MapKitCoordinator::reportRegion()
{
    if (!m_map)
        return;
    const map::MapRegion region = m_map->region();
    const NavLonLat centre = lonLat(region.centre);
    const double zoom = std::log2(
        std::max(m_map->viewSize().width(), 1.0) * 360.0 / 256.0 / std::max(region.longitudeSpan, 0.000001));
    const double pitch = m_map->camera().pitch;
    if (!finite(centre) || !std::isfinite(zoom))
        return;
    m_scene.setVisibleRegion(centre, zoom);
    applyBuildingVisibility();
    if (m_scene.onRegionChange)
        m_scene.onRegionChange(centre, zoom, pitch);
}

} // namespace qvn
