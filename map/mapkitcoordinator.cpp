// SPDX-License-Identifier: MIT
#include "map/mapkitcoordinator.h"

#include "map/logging.h"
#include "map/lonlatunits.h"
#include "map/mapframing.h"
#include "map/navmapoverlays.h"
#include "map/navmarkerview.h"
#include "map/navmemkview.h"
#include "platform/map/mapcamera.h"
#include "platform/map/maphittest.h"
#include "platform/map/mapregionfit.h"
#include "platform/map/systemmapview.h"
#include "platform/map/webmercator.h"
#include "ui/themecolor.h"

#include <QHash>
#include <cmath>
#include <numbers>

namespace qvn {

using map::MapCamera;
using map::MapCoordinate;
using map::MapOverlay;
using map::MapOverlayLevel;

namespace {

using geo::kRadiansPerDegree;
using mapunits::isFiniteLonLat;
using mapunits::kMetresPerDegreeLat;
using mapunits::kMetresPerDegreeLon;
using mapunits::lonLatOf;

constexpr double kEyeHeights = 1.5; // the view's eye height in view heights
/// 50 of the 2^28 points across the world of the phone's map framework: the smallest fit.
constexpr double kMinFitMercator = 50.0 / 268435456.0;

/// Metres per point for a camera distance over a view of `height` points.
double metresPerPointAt(double distance, double height)
{
    // A distance of 1200 m over a view 800 points high is 1 m per point. The lower limit of 1
    // keeps a view without height from dividing by zero.
    return distance / (kEyeHeights * std::max(height, 1.0));
}

// The latitude is needed because one web zoom covers fewer metres per point the farther it is from
// the equator.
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
        // A hole of fewer than 3 points encloses nothing and is left out; an outer ring that short
        // has already been refused above.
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
    , m_followCamera(*this, clock, ticker, appState, this)
{
}

MapKitCoordinator::~MapKitCoordinator()
{
    // The view is taken off the map before it is deleted, so that the map is not left holding an
    // item that no longer exists.
    if (m_map && m_meView)
        m_map->releaseItem(m_meView);
    delete m_meView.data();
}

void MapKitCoordinator::warnOnce(int kind, const char *message)
{
    // Each kind is a bit in m_warned, so a kind must be a bit of its own to be reported
    // independently of the others.
    if (m_warned & unsigned(kind))
        return;
    m_warned |= unsigned(kind);
    qCWarning(lcMap) << "system map:" << message << "(further ones are skipped without a message)";
}

void MapKitCoordinator::setMap(map::SystemMapView *map)
{
    if (map == m_map)
        return;
    // The own-position view outlives a change of map: the old map gives it up, and clearing
    // m_meOnMap below makes the next placeMe set it up again on the new one.
    if (m_map && m_meView)
        m_map->releaseItem(m_meView);
    m_map = map;
    m_meOnMap = false;
}

void MapKitCoordinator::showStartRegion(NavLonLat campusCentre)
{
    // The region is 600 m on each side and appears at once, without animation; without a map or a
    // finite centre nothing happens.
    if (m_map && isFiniteLonLat(campusCentre))
        m_map->setRegion(NavMapOverlays::coordinate(campusCentre), 600, 600, false);
}

NavMeMKView *MapKitCoordinator::meView() const
{
    return m_meView;
}

QList<map::MapAnnotationId> MapKitCoordinator::markerAnnotations() const
{
    return m_markers.ids();
}

QColor MapKitCoordinator::accent() const
{
    return ThemeColor::resolve(ThemeColor::Token::accent, m_dark, m_scene.marauder());
}

// ---- update pass ----

void MapKitCoordinator::update(bool dark, FriendInfoFunction friendInfo)
{
    // The appearance and the friend lookup are stored first, because accent, updateMeView and the
    // marker looks read them during the rest of this pass.
    m_dark = dark;
    m_friendInfo = std::move(friendInfo);
    // The follow camera runs before the groups, whose last step is the camera command; a command
    // in the same pass therefore acts after a follow move.
    ownPositionAndFollow();
    syncGroups();
}

void MapKitCoordinator::ownPositionAndFollow()
{
    if (m_meView)
        m_meView->setPulsing(!m_scene.guiding());
    m_followCamera.update(m_scene);
}

void MapKitCoordinator::placeMe(NavLonLat at)
{
    if (!m_map)
        return;
    // Opacity and pulsing are set only when the view comes onto the map. Later calls just move it,
    // and followMeStale and ownPositionAndFollow keep the two up to date.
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
    // This call also serves to move a view that is already on the map.
    m_map->placeItem(m_meView, NavMapOverlays::coordinate(at));
    m_meOnMap = true;
    updateMeView();
}

void MapKitCoordinator::removeMe()
{
    if (!m_meOnMap)
        return;
    // The flag is cleared whether or not a map is still there. The view itself is only hidden and
    // kept for the next placeMe.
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
    // The cone depends on the map's bearing as well as the heading, so this runs after each
    // placing and whenever the visible region changes.
    m_meView->updateCone(m_meHeading, m_map->camera().bearing, m_scene.marauder(), m_dark);
}

// ---- follow camera ----

bool MapKitCoordinator::followMapInWindow() const
{
    return m_map && m_map->isInWindow();
}

bool MapKitCoordinator::followMapAnimating() const
{
    return m_map && m_map->isAnimating();
}

bool MapKitCoordinator::followMapLaidOut() const
{
    // A height of 1 point or less counts as not laid out yet; followMoveCamera divides by this
    // height.
    return m_map && m_map->viewSize().height() > 1;
}

void MapKitCoordinator::followGuidanceEnded()
{
    // Centre, zoom and pitch stay as they are and only the bearing returns to north. A map must be
    // set, since this does not check for one.
    MapCamera north = m_map->camera();
    north.bearing = 0;
    m_map->setCamera(north, false);
}

void MapKitCoordinator::followShowMe(NavLonLat at, std::optional<double> heading)
{
    // The heading is stored first because placeMe draws the cone from it.
    m_meHeading = heading;
    placeMe(at);
}

void MapKitCoordinator::followMeStale(bool stale)
{
    if (m_meView)
        m_meView->setOpacity(stale ? 0.5 : 1.0);
}

void MapKitCoordinator::followMoveCamera(
    NavLonLat at, double bearing, const NavFollow &follow, bool recenter, bool animated)
{
    const NavEdgeInsets &insets = m_scene.edgeInsets();
    // With measured insets or points to keep in view, MapFraming places the camera. The rest of
    // this method handles the remaining case, where the whole view is the frame.
    if (!insets.isNull() || !follow.keepInView.isEmpty()) {
        followInFreeArea(at, bearing, follow, recenter, animated);
        return;
    }
    const QSizeF size = m_map->viewSize();
    const double height = size.height();
    double metresPerPoint = 0;
    // The scale is measured on the ground between the middle of the top edge and that of the
    // bottom edge. If either has no coordinate it stays 0, which skips the zoom change and centres
    // the camera on the position itself.
    const auto top = m_map->coordinateForPoint({ size.width() / 2, 0 });
    const auto bottom = m_map->coordinateForPoint({ size.width() / 2, height });
    if (top && bottom)
        metresPerPoint = FollowCamera::metresBetween(lonLatOf(*top), lonLatOf(*bottom)) / height;
    MapCamera camera = m_map->camera();
    double zoom = camera.zoom;
    const double distance = kEyeHeights * height * camera.metresPerPoint();
    if (recenter && metresPerPoint > 0 && distance > 0 && std::isfinite(follow.zoom)) {
        const double followMpp = map::WebMercator::metresPerPoint(at.lat, follow.zoom);
        // The distance is scaled by the wanted over the measured metres per point: 1200 m at 1 m
        // per point becomes 600 m for a follow zoom of 0.5 m per point, before the limits apply.
        const double wanted
            = std::clamp(distance * followMpp / metresPerPoint, kMinFollowDistanceM, kMaxFollowDistanceM);
        // The measured scale follows the new distance, as the offset below has to fit the zoom the
        // camera is about to take.
        metresPerPoint *= wanted / distance;
        zoom = zoomForDistance(wanted, height, at.lat);
    }
    const double fraction = std::isfinite(follow.topInsetFraction) ? follow.topInsetFraction : 0;
    // At 0.5 m per point, a height of 800 and a fraction of 0.4, the offset is 0.5 * 800 * 0.5 *
    // 0.4 = 80 m. The centre moves that far ahead along the bearing, so the position shows below
    // the middle.
    const double offset = metresPerPoint * height * 0.5 * fraction;
    NavLonLat centre = at;
    centre.lat += std::cos(bearing * kRadiansPerDegree) * offset / kMetresPerDegreeLat;
    // A degree of longitude shrinks with the cosine of the latitude, so the same metres need more
    // degrees. At bearing 90 the whole offset goes into the longitude.
    centre.lon += std::sin(bearing * kRadiansPerDegree) * offset
        / (std::cos(at.lat * kRadiansPerDegree) * kMetresPerDegreeLon);
    camera.centre = NavMapOverlays::coordinate(centre);
    camera.zoom = zoom;
    camera.pitch = 0;
    camera.bearing = bearing;
    m_map->setCamera(camera, animated);
}

void MapKitCoordinator::followInFreeArea(
    NavLonLat at, double bearing, const NavFollow &follow, bool recenter, bool animated)
{
    const NavEdgeInsets &insets = m_scene.edgeInsets();
    MapCamera camera = m_map->camera();
    camera.bearing = bearing;
    // Without a recentre the camera keeps its present zoom, so a zoom the user has chosen survives
    // position updates.
    if (recenter) {
        const std::optional<double> keep
            = MapFraming::recentreZoom(at, follow, bearing, camera.viewSize, insets);
        // The zoom that frames the follow's points comes first, then the follow's own zoom; if
        // that is not finite, the camera's zoom stays.
        if (keep)
            camera.zoom = *keep;
        else if (std::isfinite(follow.zoom))
            camera.zoom = follow.zoom;
    }
    m_map->setCamera(MapFraming::following(camera, at, insets, follow.topInsetFraction), animated);
}

// ---- groups ----

void MapKitCoordinator::syncGroups()
{
    // Returning before anything is recorded leaves the stored revisions and appearance untouched,
    // so the first pass with a map still sees the changes.
    if (!m_map)
        return;
    // An empty m_lastDark, as on the first pass, counts as a change.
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
    // The overlays are on the map only while the buildings are shown; while hidden there is
    // nothing to remove.
    if (m_buildingsShown)
        m_map->removeOverlays(m_buildingOverlays);
    m_buildingOverlays.clear();
    m_buildingLooks.clear();
    const QColor tint = accent();
    for (const NavBuildingPolygon &polygon : NavMapOverlays::buildingPolygons(m_scene.buildingShapes()))
        m_buildingLooks.append(NavMapOverlays::render(polygon, tint));
    // Marked as not shown so that applyBuildingVisibility sees a difference and adds the new looks
    // if they are wanted.
    m_buildingsShown = false;
    applyBuildingVisibility();
}

void MapKitCoordinator::applyBuildingVisibility()
{
    if (!m_map)
        return;
    const double zoom = m_scene.visibleZoom();
    // Both zoom limits are inclusive. The looks are kept while hidden, so crossing a limit adds or
    // removes overlays without building them again.
    const bool wanted = m_scene.buildingsMode() != NavBuildingsMode::off && !m_buildingLooks.isEmpty()
        && zoom >= kBuildingsMinZoom && zoom <= kBuildingsMaxZoom;
    // This runs on every region report, so an unchanged answer must leave the map alone; otherwise
    // the overlays would be added again and again.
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
    // The unit looks take no accent colour, so the revision alone decides whether they are
    // rebuilt.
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
    // Cleared before the early return below, so that ids already removed from the map are not
    // removed again on the next change.
    m_routeOverlays.clear();
    const QList<NavRoutePolyline> lines = NavMapOverlays::routePolylines(
        m_scene.routeLines(), m_scene.routeDimmedLines(), m_scene.marauder());
    if (lines.isEmpty())
        return;
    const QColor tint = accent();
    QList<MapOverlay> looks;
    for (const NavRoutePolyline &line : lines)
        looks.append(NavMapOverlays::render(line, tint));
    // The route lies above the map's labels, while buildings and units are added at the level
    // above the roads.
    m_routeOverlays = m_map->addOverlays(looks, MapOverlayLevel::AboveLabels);
}

void MapKitCoordinator::syncMarkers(bool appearanceChanged)
{
    const qint64 revision = m_scene.markersRevision();
    if (revision == m_lastMarkers && !appearanceChanged)
        return;
    m_lastMarkers = revision;
    const QList<NavMarker> &markers = m_scene.markers();
    // If the markers can be updated by position alone, their annotations stay on the map and are
    // moved; otherwise they are all removed and added afresh.
    if (const auto moves = m_markers.movesInPlace(markers, appearanceChanged)) {
        for (const MarkerAnnotations::Move &move : *moves)
            m_map->moveAnnotation(move.id, NavMapOverlays::coordinate(move.to));
        return;
    }
    for (const map::MapAnnotationId id : m_markers.takeAll())
        m_map->removeAnnotation(id);
    for (const NavMarker &marker : markers)
        m_markers.add(
            m_map->addAnnotation(MarkerAnnotations::look(marker, m_scene, m_dark, m_friendInfo)), marker);
}

void MapKitCoordinator::syncCamera()
{
    // A null pointer means there is no command to apply in this pass.
    if (const NavCameraCommand *command = m_cameraCommands.pass(m_scene.camera()))
        applyCameraCommand(*command);
}

void MapKitCoordinator::applyCameraCommand(const NavCameraCommand &command)
{
    if (!CameraCommandGate::isFinite(command)) {
        warnOnce(FollowCamera::kBadCamera, "a camera command with a value that is not finite was skipped");
        return;
    }
    // A fit needs exactly two corners; with any other number the command's centre and zoom are
    // used.
    if (command.fit && command.fit->size() == 2) {
        const NavLonLat a = command.fit->at(0), b = command.fit->at(1);
        const map::MercatorPoint pa = map::WebMercator::project(NavMapOverlays::coordinate(a));
        const map::MercatorPoint pb = map::WebMercator::project(NavMapOverlays::coordinate(b));
        // The corners may come in any order: the smaller coordinates form the low corner, and the
        // sizes are absolute differences. Two equal corners still give a rectangle of the smallest
        // fit, so the zoom has a size to work from.
        const map::MercatorPoint low { std::min(pa.x, pb.x), std::min(pa.y, pb.y) };
        const map::MercatorPoint high { low.x + std::max(std::abs(pa.x - pb.x), kMinFitMercator),
            low.y + std::max(std::abs(pa.y - pb.y), kMinFitMercator) };
        // Until the screen has measured its chrome, room for a top bar and a panel is guessed.
        const NavEdgeInsets &insets = m_scene.edgeInsets();
        const QMarginsF padding
            = insets.isNull() ? QMarginsF(50, 120, 70, 260) : MapFraming::fitPadding(insets);
        m_map->showMercatorRect(low, high, padding, command.animated);
        return;
    }
    const QSizeF size = m_map->viewSize();
    // The metres the view would show across at the wanted zoom: 390 points at 0.5 m per point make
    // 195 m. A view narrower than 320 points, or not laid out yet, counts as 320.
    const double span
        = std::max(size.width(), 320.0) * map::WebMercator::metresPerPoint(command.center.lat, command.zoom);
    const MapCoordinate centre = NavMapOverlays::coordinate(command.center);
    if (!command.bearing) {
        const NavEdgeInsets &insets = m_scene.edgeInsets();
        if (insets.isNull()) {
            m_map->setRegion(centre, span, span, command.animated);
            return;
        }
        // The place shows in the middle of what the chrome leaves free, not under a sheet.
        const MapCamera region = map::MapRegionFit::region(m_map->camera(), centre, span, span);
        m_map->setCamera(MapFraming::centredInFreeArea(region, command.center, insets), command.animated);
        return;
    }
    MapCamera camera = m_map->camera();
    camera.centre = centre;
    // A span of 195 m gives a distance of 273 m, which over a height of 800 points is 273 / 1200,
    // or about 0.23 m per point.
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
    const NavLonLat tapped = lonLatOf(*at);
    // A handler that returns true has used up the tap, and no unit is looked for.
    if (m_scene.onTapPoint && m_scene.onTapPoint(tapped))
        return;
    const QList<NavUnitShape> &units = m_scene.units();
    // Walked from the end, so where units overlap the later one in the list gets the tap.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        // Corridors and ghost units let the tap through to other units; if there are none, it
        // counts as a tap on empty map.
        if (unit->typeKey == u"corridor" || unit->ghost)
            continue;
        for (const NavPolygon &polygon : unit->polygons) {
            if (unitPolygonContains(polygon, tapped)) {
                if (m_scene.onTapUnit)
                    m_scene.onTapUnit(unit->id);
                // Returns even without an onTapUnit handler, so a tap inside a unit is not
                // reported as empty.
                return;
            }
        }
    }
    if (m_scene.onTapEmpty)
        m_scene.onTapEmpty();
}

void MapKitCoordinator::didSelectAnnotation(map::MapAnnotationId id)
{
    const std::optional<QString> marker = m_markers.markerIdOf(id);
    // An id that belongs to no stored marker is ignored.
    if (marker && m_scene.onTapMarker)
        m_scene.onTapMarker(*marker);
}

void MapKitCoordinator::handleUserGesture()
{
    // The follow ends first, so onUserPan runs when the follow camera has already let go.
    m_followCamera.endByGesture();
    if (m_scene.onUserPan)
        m_scene.onUserPan();
}

void MapKitCoordinator::visibleRegionDidChange()
{
    // The visible region also changes when the map turns, and the cone has to turn with it.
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
    const NavLonLat centre = lonLatOf(region.centre);
    // The web zoom at which the view's width covers this span, with the world 256 points wide at
    // zoom 0: 256 points showing 45 degrees give log2(360 / 45) = 3. The lower limits keep an
    // empty view or span from making the logarithm infinite.
    const double zoom = std::log2(
        std::max(m_map->viewSize().width(), 1.0) * 360.0 / 256.0 / std::max(region.longitudeSpan, 0.000001));
    const double pitch = m_map->camera().pitch;
    if (!isFiniteLonLat(centre) || !std::isfinite(zoom))
        return;
    // Stored before applyBuildingVisibility, which reads the visible zoom back from the scene; the
    // region handler is called last, when the overlays already match.
    m_scene.setVisibleRegion(centre, zoom);
    applyBuildingVisibility();
    if (m_scene.onRegionChange)
        m_scene.onRegionChange(centre, zoom, pitch);
}

} // namespace qvn

#include "moc_mapkitcoordinator.cpp"
