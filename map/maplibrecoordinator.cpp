// SPDX-License-Identifier: MIT
#include "map/maplibrecoordinator.h"

#include "core/appconfig.h"
#include "map/logging.h"
#include "map/lonlatunits.h"
#include "map/mapframing.h"
#include "map/maplibresources.h"
#include "map/mebranddotview.h"
#include "map/navmapoverlays.h"
#include "map/navmarkerview.h"
#include "map/walkmeview.h"
#include "platform/vectormap/vectormapview.h"
#include "ui/themecolor.h"

#include <QHash>
#include <cmath>

namespace qvn {

using map::MapCoordinate;
using vectormap::VectorInsets;

namespace {

using mapunits::isFiniteLonLat;
using mapunits::lonLatOf;

/// Room for the top bar above and the route panel below a fitted box, until the screen has
/// measured its chrome.
constexpr VectorInsets kFitPadding { 140, 50, 280, 70 };

// Mirrors a `MapScene` into a vector map and passes the map's taps, gestures and region changes
// back to the scene. An update pass handles the own position and follow camera first, then style
// sources, markers and camera commands. Sources wait for a loaded style and are written afresh by
// `didFinishLoadingStyle`; markers and camera commands do not wait. The floor stack shares the
// map: while it is up, the pitch rule and the follow camera's moves stand back.
VectorInsets fitPadding(const NavEdgeInsets &insets)
{
    if (insets.isNull())
        return kFitPadding;
    const QMarginsF padding = MapFraming::fitPadding(insets);
    // `QMarginsF` is built as left, top, right, bottom, while `VectorInsets` runs top, left,
    // bottom, right, so the sides are named one by one.
    return { padding.top(), padding.left(), padding.bottom(), padding.right() };
}

const QString kUnitsFill = QStringLiteral("units-fill");
const QString kUnits3d = QStringLiteral("units-3d");

/// "ghost" comes as a JSON Boolean; a number counts by its truth as well.
bool isGhost(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return value.typeId() != QMetaType::QString && isNumber && number != 0;
}

} // namespace

MapLibreCoordinator::MapLibreCoordinator(
    MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_floorStack(scene)
    , m_styleUrl([](StyleDocument::Variant variant) { return StyleDocument::url(variant); })
    , m_followCamera(*this, clock, ticker, appState, this)
{
    QPointer<MapLibreCoordinator> self(this);
    m_floorStack.setPitchRule([self] {
        if (self)
            self->applyPitchRule();
    });
}

MapLibreCoordinator::~MapLibreCoordinator()
{
    // The stack and the map let go of what they hold before anything is deleted. The dot view is
    // made without a parent, so it is deleted here; if it is already gone the pointer reads null
    // and the delete does nothing.
    m_floorStack.setView(nullptr);
    if (m_map) {
        if (m_meView)
            m_map->releaseItem(m_meView);
        m_map->setDelegate(nullptr);
    }
    delete m_meView.data();
}

void MapLibreCoordinator::warnOnce(int kind, const char *message)
{
    // Kinds are single bits: after kinds 1 and 4, `m_warned` is 5 and kind 2 still gets its
    // message.
    if (m_warned & unsigned(kind))
        return;
    m_warned |= unsigned(kind);
    qCWarning(lcMap) << "vector map:" << message << "(further ones are skipped without a message)";
}

void MapLibreCoordinator::setMap(vectormap::VectorMapView *map, bool dark, NavLonLat campusCentre)
{
    // Passing the map already set changes nothing, so `dark` and `campusCentre` are ignored then.
    if (map == m_map)
        return;
    if (m_map) {
        if (m_meView)
            m_map->releaseItem(m_meView);
        m_map->setDelegate(nullptr);
    }
    m_map = map;
    // Both flags describe the map just left. With `m_meOnMap` false, the next `placeMe` prepares
    // the dot again for the new map.
    m_meOnMap = false;
    m_styleLoaded = false;
    m_floorStack.setView(map);
    if (!m_map)
        return;
    m_dark = dark;
    m_variant = StyleDocument::variantFor(m_scene.marauder(), dark);
    // The delegate is set before the style is asked for, so that the end of the load is reported
    // here.
    m_map->setDelegate(this);
    loadStyle();
    m_map->setZoomLimits(kMinZoom, kMaxZoom);
    if (isFiniteLonLat(campusCentre))
        m_map->setCenterCoordinate(NavMapOverlays::coordinate(campusCentre), kStartZoom, false);
}

void MapLibreCoordinator::loadStyle()
{
    // The signal goes out only when a loaded style is given up, not on a first load or on one that
    // replaces a load still running.
    if (m_styleLoaded) {
        m_styleLoaded = false;
        emit styleLoadedChanged();
    }
    m_floorStack.styleWillLoad();
    // The same look in memory, should the file not read.
    m_map->setStyleUrl(
        m_styleUrl(m_variant), StyleDocument::json(m_variant, AppConfig::current().tileBaseURL));
}

WalkMeView *MapLibreCoordinator::meView() const
{
    return m_meView;
}

QVariantMap MapLibreCoordinator::drawnRevisions() const
{
    return { { QStringLiteral("units"), m_lastUnits }, { QStringLiteral("route"), m_lastRoute },
        { QStringLiteral("markers"), m_lastMarkers }, { QStringLiteral("buildings"), m_lastBuildings } };
}

QList<map::MapAnnotationId> MapLibreCoordinator::markerAnnotations() const
{
    return m_markers.ids();
}

QColor MapLibreCoordinator::accent() const
{
    return ThemeColor::resolve(ThemeColor::Token::accent, m_dark, m_scene.marauder());
}

// ---- update pass ----

void MapLibreCoordinator::update(bool dark, FriendInfoFunction friendInfo)
{
    m_dark = dark;
    m_friendInfo = std::move(friendInfo);
    m_floorStack.setDark(dark);
    const StyleDocument::Variant variant = StyleDocument::variantFor(m_scene.marauder(), dark);
    // A new variant means a new style. `loadStyle` clears `m_styleLoaded`, so this pass skips the
    // sources and they are written when the style has loaded.
    if (variant != m_variant) {
        m_variant = variant;
        if (m_map)
            loadStyle();
        else
            m_styleLoaded = false;
    }
    // Comes before the groups, so a new camera command in the same pass is applied after the
    // follow camera's move. `accent` and the pulse read the appearance and scene as stored by now.
    ownPositionAndFollow();
    if (m_map)
        syncGroups();
}

void MapLibreCoordinator::syncGroups()
{
    syncSources();
    // Marker looks depend on the appearance, so a change of it redraws them at an unchanged
    // revision. The empty `m_markerDark` makes the first pass a rebuild.
    const bool rebuild = !m_markerDark || *m_markerDark != m_dark;
    if (m_scene.markersRevision() != m_lastMarkers || rebuild) {
        m_lastMarkers = m_scene.markersRevision();
        m_markerDark = m_dark;
        syncMarkers(rebuild);
    }
    syncCamera();
}

void MapLibreCoordinator::syncSources()
{
    // Leaves before a revision is recorded, so a change that arrives while a style loads is not
    // counted as drawn.
    if (!m_styleLoaded || !m_map->hasStyle())
        return;
    if (m_scene.unitsRevision() != m_lastUnits) {
        m_lastUnits = m_scene.unitsRevision();
        writeSource(QStringLiteral("units"), MapLibreSources::units(m_scene.units()));
    }
    if (m_scene.routeRevision() != m_lastRoute) {
        // One revision covers both the bright and the dimmed lines, so the two sources are written
        // together.
        m_lastRoute = m_scene.routeRevision();
        writeSource(QStringLiteral("route"), MapLibreSources::route(m_scene.routeLines()));
        writeSource(QStringLiteral("route-dim"), MapLibreSources::route(m_scene.routeDimmedLines()));
    }
    if (m_scene.buildingShapesRevision() != m_lastBuildings) {
        m_lastBuildings = m_scene.buildingShapesRevision();
        writeSource(QStringLiteral("buildings"), MapLibreSources::buildings(m_scene.buildingShapes()));
        // The mode is applied only along with a buildings revision, or after a style load, which
        // resets `m_lastBuildings`.
        applyBuildingsMode();
    }
    m_floorStack.syncIfChanged();
}

void MapLibreCoordinator::writeSource(const QString &id, MapLibreSources::Features features)
{
    // A style without that source has nothing to show it with.
    m_map->setSourceFeatures(id, std::move(features));
}

// `full` shows all four layers and `off` hides them all; another mode leaves the footprints and
// outlines without text.
void MapLibreCoordinator::applyBuildingsMode()
{
    const NavBuildingsMode mode = m_scene.buildingsMode();
    m_map->setLayerVisible(QStringLiteral("buildings-fill"), mode != NavBuildingsMode::off);
    m_map->setLayerVisible(QStringLiteral("buildings-outline"), mode != NavBuildingsMode::off);
    m_map->setLayerVisible(QStringLiteral("building-codes"), mode == NavBuildingsMode::full);
    m_map->setLayerVisible(QStringLiteral("building-names"), mode == NavBuildingsMode::full);
}

void MapLibreCoordinator::applyPitchRule()
{
    if (!m_map || m_floorStack.isUp())
        return;
    const double pitch = m_map->pitch();
    m_map->setLayerVisible(kUnits3d, pitch > kExtrudePitch);
    // Exactly one of the flat and extruded layers is visible. Negating the comparison, rather than
    // writing `<=`, shows the flat one at the limit itself and also for a pitch that is not a
    // number.
    m_map->setLayerVisible(kUnitsFill, !(pitch > kExtrudePitch));
}

// ---- markers ----

void MapLibreCoordinator::syncMarkers(bool rebuild)
{
    // Only the annotations still on the map count.
    m_markers.keepOnly(m_map->annotationIds());
    const QList<NavMarker> &markers = m_scene.markers();
    // A list, even an empty one, means moving is enough. Without one, the old annotations all go
    // and every marker is drawn again.
    if (const auto moves = m_markers.movesInPlace(markers, rebuild)) {
        for (const MarkerAnnotations::Move &move : *moves)
            m_map->moveAnnotation(move.id, NavMapOverlays::coordinate(move.to));
        return;
    }
    if (!m_markers.isEmpty())
        m_map->removeAnnotations(m_markers.takeAll());
    if (markers.isEmpty())
        return;
    QList<map::MapAnnotation> looks;
    looks.reserve(markers.size());
    for (const NavMarker &marker : markers)
        looks.append(MarkerAnnotations::look(marker, m_scene, m_dark, m_friendInfo));
    const QList<map::MapAnnotationId> ids = m_map->addAnnotations(looks);
    // Ids are paired with markers by position. Should fewer ids come back, the markers left over
    // are not registered.
    for (qsizetype i = 0; i < ids.size() && i < markers.size(); ++i)
        m_markers.add(ids[i], markers[i]);
}

// ---- camera commands ----

void MapLibreCoordinator::syncCamera()
{
    if (const NavCameraCommand *command = m_cameraCommands.pass(m_scene.camera()))
        applyCameraCommand(*command);
}

void MapLibreCoordinator::applyCameraCommand(const NavCameraCommand &command)
{
    // The inset is set before the centre, because the map centres in the area the inset leaves
    // free. In a view 800 high, a fraction of 0.25 insets the top by 200, so the centre shows at
    // 500, which is 100 below the middle.
    if (command.topInsetFraction && std::isfinite(*command.topInsetFraction))
        m_map->setContentInset({ *command.topInsetFraction * m_map->viewSize().height(), 0, 0, 0 });
    if (!CameraCommandGate::isFinite(command)) {
        warnOnce(FollowCamera::kBadCamera, "a camera command with a value that is not finite was skipped");
        return;
    }
    // A fit counts only with exactly two corners; with another number the command falls through to
    // its centre and zoom.
    if (command.fit && command.fit->size() == 2) {
        const NavLonLat a = command.fit->at(0), b = command.fit->at(1);
        // Corners given the wrong way round still name the same box.
        const MapCoordinate southWest { std::min(a.lat, b.lat), std::min(a.lon, b.lon) };
        // Corners (51.2, 7.5) and (51.1, 7.6) give south-west (51.1, 7.5) and north-east (51.2,
        // 7.6).
        const MapCoordinate northEast { std::max(a.lat, b.lat), std::max(a.lon, b.lon) };
        m_map->setVisibleCoordinateBounds(
            southWest, northEast, fitPadding(m_scene.edgeInsets()), command.animated);
        return;
    }
    const MapCoordinate centre = NavMapOverlays::coordinate(command.center);
    // The place shows in the middle of what the chrome leaves free, not under a sheet.
    const NavEdgeInsets &insets = m_scene.edgeInsets();
    // Across, the view's middle (`MapFraming::placePoint`): the side columns are narrow.
    if (!insets.isNull() && !command.topInsetFraction)
        m_map->setContentInset({ insets.top, 0, insets.bottom, 0 });
    if (!command.bearing || command.fit)
        m_map->setCenterCoordinate(centre, command.zoom, command.animated);
    else
        m_map->setCenterCoordinate(centre, command.zoom, *command.bearing, command.animated);
}

// ---- own position and follow ----

void MapLibreCoordinator::ownPositionAndFollow()
{
    // Stored before the follow camera runs, since its `followShowMe` can lead to `prepareMeView`,
    // which reads `m_guidingNow`.
    m_guidingNow = m_scene.guiding();
    setMePulsing(!m_guidingNow);
    m_followCamera.update(m_scene);
}

bool MapLibreCoordinator::followMapInWindow() const
{
    return m_map && m_map->isInWindow();
}

bool MapLibreCoordinator::followMapAnimating() const
{
    return m_map && m_map->isAnimating();
}

bool MapLibreCoordinator::followMapLaidOut() const
{
    return m_map && m_map->viewSize().height() > 1;
}

// Takes back the inset the follow moves left and turns the map to north. Needs a map to be set.
void MapLibreCoordinator::followGuidanceEnded()
{
    m_map->setContentInset({});
    m_map->setDirection(0, true);
}

void MapLibreCoordinator::followShowMe(NavLonLat at, std::optional<double> heading)
{
    m_meHeading = heading;
    placeMe(at);
}

void MapLibreCoordinator::followMeStale(bool stale)
{
    if (m_meView)
        m_meView->setOpacity(stale ? 0.5 : 1.0);
}

void MapLibreCoordinator::setMePulsing(bool pulsing)
{
    if (!m_meView)
        return;
    m_meView->pulsing = pulsing;
    MeBrandDotView *dot = m_meView->brandDot();
    // This runs in every pass, so the dot is touched only when its state differs.
    if (dot && dot->pulsing() != pulsing) {
        dot->setPulsing(pulsing);
        dot->updatePulse();
    }
}

void MapLibreCoordinator::placeMe(NavLonLat at)
{
    // The view is prepared only when it comes onto the map; later positions just move it.
    if (!m_meOnMap)
        prepareMeView();
    m_map->placeItem(m_meView, NavMapOverlays::coordinate(at));
    m_meOnMap = true;
    updateHeading();
}

void MapLibreCoordinator::prepareMeView()
{
    // One view, made at the first showing and taken back for every later one.
    if (!m_meView) {
        m_meView = new WalkMeView;
    } else {
        m_meView->prepareForReuse();
    }
    m_meView->setVisible(true);
    m_meView->live = true;
    m_meView->setDotColor(accent());
    m_meView->brand = true;
    m_meView->pulsing = !m_guidingNow;
    m_meView->installBrandDot();
    // Has to follow `installBrandDot`: the assignment above sets only the view's own field, and
    // this call carries the state to the dot.
    setMePulsing(!m_guidingNow);
    const std::optional<NavMe> &me = m_scene.me();
    // A reused view may still have the opacity of its last showing, so it is set from the scene
    // again.
    m_meView->setOpacity(me && me->stale ? 0.5 : 1.0);
}

void MapLibreCoordinator::removeMe()
{
    if (!m_meOnMap)
        return;
    // The view is released and hidden but kept. The cleared flag sends the next `placeMe` through
    // `prepareMeView`.
    m_meOnMap = false;
    if (m_map && m_meView)
        m_map->releaseItem(m_meView);
    if (m_meView)
        m_meView->setVisible(false);
}

void MapLibreCoordinator::updateHeading()
{
    if (!m_map || !m_meView)
        return;
    // The dot is drawn on the screen, so the heading is taken relative to the map's direction:
    // heading 90 on a map turned to 30 gives 60. Without a heading the first argument is false.
    m_meView->updateHeading(m_meHeading.has_value(), m_meHeading.value_or(0) - m_map->direction());
}

void MapLibreCoordinator::followMoveCamera(
    NavLonLat at, double bearing, const NavFollow &follow, bool recenter, bool animated)
{
    // The raised floor stack owns the camera (its fit, tilt and inset); the dot still moves.
    if (m_floorStack.isUp())
        return;
    const double fraction = std::isfinite(follow.topInsetFraction) ? follow.topInsetFraction : 0;
    const QSizeF size = m_map->viewSize();
    const NavEdgeInsets &insets = m_scene.edgeInsets();
    // The camera centres in the area below the top inset and above the bottom one, so the own
    // position shows at `MapFraming::followPoint`.
    const double freeHeight = insets.freeArea(size).height();
    // The fraction applies to the free height when insets are known. With 100 above and 200 below
    // in a view 800 high, 500 is free; a fraction of 0.2 makes the top inset 200, so the position
    // shows at 400 instead of 350.
    const VectorInsets inset = insets.isNull()
        ? VectorInsets { size.height() * fraction, 0, 0, 0 }
        : VectorInsets { insets.top + freeHeight * fraction, 0, insets.bottom, 0 };
    if (m_map->contentInset() != inset)
        m_map->setContentInset(inset);
    // A plain follow step keeps the zoom on show. A recentre takes `recentreZoom` if it gives one,
    // then a finite `follow.zoom`, and otherwise also stays at the current zoom.
    double zoom = m_map->zoomLevel();
    if (recenter) {
        const std::optional<double> keep = MapFraming::recentreZoom(at, follow, bearing, size, insets);
        if (keep)
            zoom = *keep;
        else if (std::isfinite(follow.zoom))
            zoom = follow.zoom;
    }
    m_map->setCenterCoordinate(NavMapOverlays::coordinate(at), zoom, bearing, animated);
}

// ---- input ----

void MapLibreCoordinator::didFinishLoadingStyle()
{
    if (!m_map)
        return;
    // Set before `syncGroups`, because `syncSources` returns while it is false.
    m_styleLoaded = true;
    // A fresh style has none of the features written earlier, so these revisions go back to -1 and
    // the sync writes all of them. Markers are annotations of the map, not of the style, and keep
    // their revision.
    m_lastUnits = -1;
    m_lastRoute = -1;
    m_lastBuildings = -1;
    // The fresh style holds no stack; the sync raises it again when the scene still asks for it.
    m_floorStack.styleWillLoad();
    syncGroups();
    // Comes after the sync, which may have raised the stack; the rule then does nothing. The
    // signal is last, so listeners find the sources written.
    applyPitchRule();
    emit styleLoadedChanged();
}

void MapLibreCoordinator::didTap(QPointF point)
{
    if (!m_map)
        return;
    const std::optional<MapCoordinate> at = m_map->coordinateForPoint(point);
    // The scene's point handler has the first say, and returning true ends the tap. A point
    // without a coordinate skips the handler and goes on to the stack and the units.
    if (at && m_scene.onTapPoint && m_scene.onTapPoint(lonLatOf(*at)))
        return;
    if (m_floorStack.handleTap(point))
        return;
    const QList<vectormap::VectorFeature> features
        = m_map->visibleFeaturesAtPoint(point, { kUnitsFill, kUnits3d });
    for (const vectormap::VectorFeature &feature : features) {
        const QVariant id = feature.attribute(QStringLiteral("id"));
        // Skipped features do not end the search, so a unit listed after a ghost or a corridor can
        // still be hit.
        if (id.typeId() != QMetaType::QString || isGhost(feature.attribute(QStringLiteral("ghost"))))
            continue;
        const QVariant typeKey = feature.attribute(QStringLiteral("type_key"));
        if (typeKey.typeId() == QMetaType::QString && typeKey.toString() == u"corridor")
            continue;
        if (m_scene.onTapUnit)
            m_scene.onTapUnit(id.toString());
        // The first unit that qualifies ends the tap even when `onTapUnit` is not set, so
        // `onTapEmpty` is not called for it.
        return;
    }
    if (m_scene.onTapEmpty)
        m_scene.onTapEmpty();
}

void MapLibreCoordinator::didSelectAnnotation(map::MapAnnotationId id)
{
    // An annotation not registered in `m_markers` has no marker id, and its selection is dropped.
    const std::optional<QString> marker = m_markers.markerIdOf(id);
    if (marker && m_scene.onTapMarker)
        m_scene.onTapMarker(*marker);
}

void MapLibreCoordinator::handleUserGesture()
{
    // Following ends before the callback, so `onUserPan` already finds it ended.
    m_followCamera.endByGesture();
    if (m_scene.onUserPan)
        m_scene.onUserPan();
}

void MapLibreCoordinator::regionWillChange(std::uint32_t reasons, bool)
{
    // `reasons` is a set of bits and one gesture bit is enough; moves made by the code itself
    // carry none and leave the follow running.
    if (reasons & vectormap::kGestureReasons)
        handleUserGesture();
}

void MapLibreCoordinator::regionIsChanging()
{
    // The map may have turned under the dot, so its angle is worked out again during the motion,
    // not just at its end.
    updateHeading();
    m_floorStack.regionIsChanging();
}

void MapLibreCoordinator::regionDidChange(bool)
{
    if (!m_map)
        return;
    updateHeading();
    const NavLonLat centre = lonLatOf(m_map->centerCoordinate());
    const double zoom = m_map->zoomLevel();
    if (isFiniteLonLat(centre) && std::isfinite(zoom)) {
        // The scene's region is stored before the callback, so a listener that reads the scene
        // sees the new values. A view that is not finite is neither stored nor reported.
        m_scene.setVisibleRegion(centre, zoom);
        if (m_scene.onRegionChange)
            m_scene.onRegionChange(centre, zoom, m_map->pitch());
    }
    // Applied when a motion ends, not while it runs, so a tilt swaps the unit layers once it has
    // come to rest.
    applyPitchRule();
    m_floorStack.regionDidChange();
}

} // namespace qvn

#include "moc_maplibrecoordinator.cpp"
