// SPDX-License-Identifier: MIT
#include "navigate/navfloors.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "map/mapgeometry.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "navigate/unitshapes.h"
#include "ui/themecolor.h"
#include "ui/themestore.h"
#include "venue/store/venuestore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace qvn {

// Decides which building and floor the map shows and pushes the resulting shapes into the scene.
// Map movements, building switches and floor picks lead to selectLevel, which loads the floor's
// features and then redraws rooms, faded neighbours, route lines, markers and the floor stack. The
// loads are coroutines, so after a wait the code checks that the model still exists and, before
// storing floor data, that the request is still the current one. Shown and faded rooms reach the
// scene as one list, so a change to either goes through refreshUnitShapes.
const QString NavFloors::kThemeOnToast = QStringLiteral("The map has revealed itself.");
const QString NavFloors::kThemeOffToast = QStringLiteral("The map is back to normal.");

namespace {

constexpr double kIndoorOn = 17.4;
constexpr double kIndoorOff = 17.1;
constexpr double kBuildingCheckZoom = 17;
constexpr double kBuildingCheckEvery = 0.8; // seconds
constexpr double kStackOffBelow = 15.5;
constexpr double kStackInsetWithSelection = 330; // points

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---- floor and building ----------------------------------------------------------------------

QCoro::Task<> NavFloors::selectLevel(QString levelId)
{
    // Turns null if the model is destroyed during a wait. This object is part of the model, so no
    // member may be touched after a wait until the pointer has been tested.
    QPointer<NavigateModel> self(&m);
    if (!m.levelId() || *m.levelId() != levelId)
        m.hapticSelection();
    // Set before the load, because the check after the wait compares against it: if floor A is
    // picked and then B, A's late features find B here and are dropped.
    m.setLevelId(levelId);
    // The focus follows the floor. The faded floors and the stack look up their levels through the
    // focused building, so it must own the shown level.
    if (const auto owner = m.venue().buildingForLevel(levelId); owner && owner->code != m.focusedBuilding())
        m.setFocusedBuilding(owner->code);
    const QList<NavFeature> features = co_await m.venue().features(levelId);
    if (!self || m.levelId() != levelId)
        co_return; // gone, or another floor was chosen meanwhile
    // Stored before the refreshes below, which read the room shapes and the stack's target from
    // these features.
    m.setLevelFeatures(features);
    refreshUnitShapes();
    refreshFadedFloors();
    m.refreshRouteLines();
    m.refreshMarkers();
    co_await refreshFloorStack();
}

QCoro::Task<> NavFloors::switchBuilding(QString code, std::optional<QString> preferredLevel)
{
    QPointer<NavigateModel> self(&m);
    const auto building = m.venue().building(code);
    if (!building)
        co_return;
    m.setFocusedBuilding(building->code);
    const bool showsOneOfIts = m.levelId()
        && std::any_of(building->levels.cbegin(), building->levels.cend(),
            [&](const VenueIndex::Level &l) { return l.id == *m.levelId(); });
    // The preferred floor wins, then the floor already shown if this building has it, then the
    // ground floor. With none of these the focus still moves but no floor is loaded.
    std::optional<QString> floor = preferredLevel;
    if (!floor) {
        if (showsOneOfIts)
            floor = m.levelId();
        else if (const auto ground = VenueStore::groundLevel(*building))
            floor = ground->id;
    }
    if (floor) {
        QString level = *floor;
        co_await selectLevel(level);
        if (!self)
            co_return;
    }
    if (m.mode() == NavMode::study)
        m.rebuildStudyList();
}

void NavFloors::handleRegionChange(NavLonLat center, double zoom, double pitch)
{
    Q_UNUSED(pitch);
    m.setZoom(zoom);
    // Without the haptic, since the map's movement turns the stack off here and not a tap on its
    // switch.
    if (m.floorStackOn() && zoom < kStackOffBelow)
        setFloorStack(false, false);
    updateIndoorZoom(zoom);
    if (m.guideActive())
        return; // active guidance owns building and floor
    const double now = m.clock().now();
    // A check at 10 s makes a call at 10.5 s return here and one at 11 s pass. The time is stored
    // only when a check runs, so skipped calls do not prolong the pause; the initial minus
    // infinity lets the first one through.
    if (zoom < kBuildingCheckZoom || now - m_lastRegionBuildingCheck <= kBuildingCheckEvery)
        return;
    m_lastRegionBuildingCheck = now;
    const auto under = m.venue().buildingAt(center.lon, center.lat);
    if (!under || under->code == m.focusedBuilding())
        return;
    if (!m.routeSession()) {
        detach(switchBuilding(under->code, std::nullopt), "building switch");
        return;
    }
    // With a route the map changes only to a floor the route uses: the first leg in this building
    // that is neither stairs nor a lift. A building the route does not touch leaves the floor as
    // it is.
    for (const RouteLegDTO &leg : m.routeSession()->route.legs) {
        if (!leg.levelId || leg.kind == QLatin1String("stairs") || leg.kind == QLatin1String("lift"))
            continue;
        const auto legBuilding = m.venue().buildingForLevel(*leg.levelId);
        if (legBuilding && legBuilding->code == under->code) {
            detach(selectLevel(*leg.levelId), "route floor switch");
            return;
        }
    }
}

void NavFloors::updateIndoorZoom(double zoom)
{
    // At zoom 17.2 the state stays what it was: on holds because 17.2 is at least 17.1, off holds
    // because it is below 17.4. Small movements around one threshold therefore do not switch the
    // rooms on and off.
    const bool indoor = m.indoorZoom() ? zoom >= kIndoorOff : zoom >= kIndoorOn;
    if (indoor == m.indoorZoom())
        return;
    m.setIndoorZoom(indoor);
    if (!indoor) {
        m.setSelectedUnitId(std::nullopt);
        m_fadedFloorShapes.clear();
        // Without this, coming back to the same floor would find an equal key in
        // refreshFadedFloors and load nothing.
        m_fadedFloorKey.clear();
    }
    refreshUnitShapes();
    refreshFadedFloors();
}

// ---- shapes ----------------------------------------------------------------------------------

void NavFloors::refreshBuildingShapes()
{
    QList<NavBuildingShape> shapes;
    for (const VenueIndex::Building &building : m.venue().campusBuildings())
        shapes.append(buildingShape(building));
    m.scene().setBuildingShapes(shapes);
    // A follow that began before the outlines were known fills the screen with the building now.
    if (m.followState() != 0)
        m.updateBrowseFollow(false);
}

NavBuildingShape NavFloors::buildingShape(const VenueIndex::Building &building) const
{
    NavBuildingShape shape;
    shape.code = building.code;
    shape.polygons = m.venue().footprints().value(building.code);
    // The footprint's name comes first, then the building's own name unless it merely equals the
    // code; otherwise the shape's name is left unset.
    if (const auto name = m.venue().footprintNames().constFind(building.code);
        name != m.venue().footprintNames().constEnd())
        shape.name = *name;
    else if (building.name != building.code)
        shape.name = building.name;
    shape.center = NavLonLat { building.lon, building.lat };
    shape.labelAt = MapGeometry::largestPolygonLabelPoint(shape.polygons, shape.center);
    shape.areaM2 = MapGeometry::polygonsAreaM2(shape.polygons);
    return shape;
}

void NavFloors::refreshUnitShapes()
{
    // Rooms are drawn when zoomed in or while a route exists. The scene is emptied only if it
    // holds units, so repeated calls when zoomed out do not set it again.
    if (!m.routeSession() && !m.indoorZoom()) {
        if (!m.scene().units().isEmpty())
            m.scene().setUnits({});
        return;
    }
    UnitShapeLook look;
    look.dark = m_dark;
    look.parchment = m.scene().marauder();
    look.studyMode = m.mode() == NavMode::study;
    // Points into the model without a copy; the look must not outlive this call.
    look.occupancy = &m.occupancy();
    look.routeUnitIds = QSet<QString>(m.routeUnitIds().cbegin(), m.routeUnitIds().cend());
    look.selectedUnitId = m.selectedUnitId();
    // The faded rooms go first in the list, so the shown floor's rooms lie over them.
    QList<NavUnitShape> shapes = m_fadedFloorShapes;
    shapes.reserve(shapes.size() + m.levelFeatures().size());
    for (const NavFeature &feature : m.levelFeatures()) {
        if (auto shape = unitShape(feature, look))
            shapes.append(std::move(*shape));
    }
    // The picked room last, so its wide outline lies over the walls it shares.
    std::stable_partition(shapes.begin(), shapes.end(), [](const NavUnitShape &s) { return !s.selected; });
    m.scene().setUnits(shapes);
}

// ---- faded floors ----------------------------------------------------------------------------

QString NavFloors::fadedFloorKey() const
{
    // Building and floor determine the neighbours, the two flags their colours. A change in one of
    // the four gives another key, which starts a new load and makes the result of an older one
    // unwelcome.
    return m.focusedBuilding() + u'#' + m.levelId().value_or(QString()) + u'#' + flag(m_dark) + u'#'
        + flag(m.scene().marauder());
}

void NavFloors::refreshFadedFloors()
{
    if (m.routeSession() || !m.indoorZoom() || !m.levelId()) {
        if (!m_fadedFloorShapes.isEmpty()) {
            m_fadedFloorShapes.clear();
            m_fadedFloorKey.clear();
            // This calls back into the room drawing only, which never calls refreshFadedFloors, so
            // the two cannot loop.
            refreshUnitShapes();
        }
        return;
    }
    const QString key = fadedFloorKey();
    if (key == m_fadedFloorKey)
        return;
    // Recorded before the load starts: further calls for the same key return above while it runs,
    // and loadFadedFloors compares its own key with this one when done.
    m_fadedFloorKey = key;
    const QStringList adjacent = adjacentLevelIds(*m.levelId());
    if (adjacent.isEmpty()) {
        if (!m_fadedFloorShapes.isEmpty()) {
            m_fadedFloorShapes.clear();
            refreshUnitShapes();
        }
        return;
    }
    // The previous faded rooms stay in place until the new ones have arrived.
    detach(loadFadedFloors(adjacent, key, m_dark), "faded floors load");
}

QStringList NavFloors::adjacentLevelIds(const QString &levelId) const
{
    const auto building = m.venue().building(m.focusedBuilding());
    if (!building)
        return {};
    QList<VenueIndex::Level> levels = building->levels;
    sortLevelsTopFirst(levels);
    const auto at = std::find_if(
        levels.cbegin(), levels.cend(), [&](const VenueIndex::Level &l) { return l.id == levelId; });
    if (at == levels.cend())
        return {};
    // With floors 2, 1 and 0 sorted top first, floor 1 has index 1 and yields 0, then 2; floor 2
    // has index 0 and yields only 1.
    const qsizetype i = at - levels.cbegin();
    QStringList ids;
    if (i + 1 < levels.size())
        ids << levels[i + 1].id;
    if (i > 0)
        ids << levels[i - 1].id;
    return ids;
}

QCoro::Task<> NavFloors::loadFadedFloors(QStringList levelIds, QString key, bool dark)
{
    QPointer<NavigateModel> self(&m);
    QList<NavUnitShape> shapes;
    for (const QString &id : levelIds) {
        const QList<NavFeature> features = co_await m.venue().features(id);
        if (!self)
            co_return;
        // Collected locally, so both neighbours appear together and an abandoned load leaves the
        // drawn ones untouched.
        shapes += fadedShapes(features, dark, m.scene().marauder());
    }
    if (m_fadedFloorKey != key)
        co_return; // made for a building, floor or look no longer shown
    m_fadedFloorShapes = shapes;
    refreshUnitShapes();
}

// ---- floor stack -----------------------------------------------------------------------------

bool NavFloors::canShowFloorStack() const
{
    const auto building = m.venue().building(m.focusedBuilding());
    if (!building || building->levels.size() < 2 || m.routeSession() || !m.app())
        return false;
    if (m.app()->settings().mapStyle() != AppSettings::MapStyle::olvex)
        return false;
    // Indoor zoom is needed only to turn the stack on. At zoom 16 a stack already on may stay,
    // until handleRegionChange ends it below 15.5, but a new one is refused.
    return m.indoorZoom() || m.floorStackOn();
}

void NavFloors::setFloorStack(bool on, bool haptic)
{
    // A refused request while the stack is off equals the current state and returns without haptic
    // or redraw. Turning off needs no permission.
    const bool wanted = on && canShowFloorStack();
    if (wanted == m.floorStackOn())
        return;
    m.setFloorStackOn(wanted);
    syncBuildingsMode();
    if (haptic)
        m.hapticSelection();
    detach(refreshFloorStack(), "floor stack refresh");
}

QCoro::Task<> NavFloors::refreshFloorStack()
{
    QPointer<NavigateModel> self(&m);
    const auto building = m.venue().building(m.focusedBuilding());
    // Also serves as the way to clear: callers run it after a change of state without checking
    // whether the stack is on.
    if (!m.floorStackOn() || !canShowFloorStack() || !building) {
        clearFloorStack();
        co_return;
    }
    const QList<NavFloorSlab> slabs = MapGeometry::floorSlabs(building->levels, m.levelId());
    const NavRing outline = co_await buildingFootprint(*building);
    // The outline may have taken a worker's time; by now the stack can be off or another building
    // in focus, and this outline would be wrong for it.
    if (!self || !m.floorStackOn() || m.focusedBuilding() != building->code)
        co_return;
    MapScene &scene = m.scene();
    const QColor slab = ThemeColor::resolve(ThemeColor::Token::floorSlab, m_dark, scene.marauder());
    const QColor glow = ThemeColor::resolve(ThemeColor::Token::accent, m_dark, scene.marauder());
    double inset = m.selection() ? kStackInsetWithSelection : 0;
    QList<NavPolygon> target;
    // The target is the selected room's outline, found only among the shown floor's features;
    // otherwise it stays empty.
    if (m.selectedUnitId()) {
        for (const NavFeature &f : m.levelFeatures()) {
            if (f.id == *m.selectedUnitId()) {
                target = f.polygons;
                break;
            }
        }
    }
    // A stack needs two slabs and an outline of at least three points. With less, slabs, outline,
    // target and inset are all reset together.
    if (slabs.size() < 2 || outline.size() < 3) {
        scene.setFloorStack({});
        scene.setFloorStackFootprint({});
        inset = 0;
        scene.setFloorStackTarget({});
    } else {
        scene.setFloorStack(slabs);
        scene.setFloorStackFootprint(outline);
        scene.setFloorStackTarget(target);
    }
    scene.setFloorStackSlabColor(slab);
    scene.setFloorStackGlowColor(glow);
    scene.setFloorStackBottomInset(inset);
    // Raised last, when the other stack values are already in place.
    scene.setFloorStackRevision(scene.floorStackRevision() + 1);
}

void NavFloors::clearFloorStack()
{
    MapScene &scene = m.scene();
    scene.setFloorStack({});
    scene.setFloorStackFootprint({});
    scene.setFloorStackSlabColor(MapSceneState::kSystemGrey);
    scene.setFloorStackGlowColor(MapSceneState::kSystemGrey);
    scene.setFloorStackBottomInset(0);
    scene.setFloorStackTarget({});
    scene.setFloorStackRevision(scene.floorStackRevision() + 1);
}

QCoro::Task<NavRing> NavFloors::buildingFootprint(VenueIndex::Building building)
{
    QPointer<NavigateModel> self(&m);
    if (const auto cached = m_footprints.constFind(building.code); cached != m_footprints.constEnd())
        co_return *cached;
    const QList<NavPolygon> shipped = m.venue().footprints().value(building.code);
    if (!shipped.isEmpty()) {
        const NavPolygon *largest = nullptr;
        // Starts below zero so that even a polygon of zero area is taken as the first candidate.
        double largestArea = -1;
        for (const NavPolygon &polygon : shipped) {
            const double area = MapGeometry::polygonsAreaM2({ polygon });
            if (area > largestArea) {
                largest = &polygon;
                largestArea = area;
            }
        }
        if (largest && !largest->isEmpty() && largest->first().size() > 2) {
            m_footprints.insert(building.code, largest->first());
            co_return largest->first();
        }
    }
    QList<NavFeature> features;
    const auto shownOwner = m.levelId() ? m.venue().buildingForLevel(*m.levelId()) : std::nullopt;
    // The shown floor's features are reused if that floor belongs to this building, which saves a
    // load; otherwise the ground floor is loaded, or the first listed level.
    if (!m.levelFeatures().isEmpty() && shownOwner && shownOwner->code == building.code) {
        features = m.levelFeatures();
    } else {
        QString level;
        if (const auto ground = VenueStore::groundLevel(building))
            level = ground->id;
        else if (!building.levels.isEmpty())
            level = building.levels.first().id;
        features = co_await m.venue().features(level);
        if (!self)
            co_return NavRing {};
    }
    // The hull of a large floor takes long enough to stall a frame: a worker computes it.
    QFuture<NavRing> hull = QtConcurrent::run([features] { return MapGeometry::floorFootprint(features); });
    // The lambda captured the features by value, so the worker does not read the model's own list.
    NavRing outline = co_await hull;
    if (!self)
        co_return NavRing {};
    if (outline.size() <= 2) {
        outline = MapGeometry::bboxRing(building.bbox);
        // A box that gives no usable ring is returned but not cached, so a later call tries again.
        if (outline.size() < 3)
            co_return outline;
    }
    m_footprints.insert(building.code, outline);
    co_return outline;
}

void NavFloors::syncBuildingsMode()
{
    MapScene &scene = m.scene();
    // Guidance comes before the stack: while guiding, the buildings are off even if the stack is
    // on.
    if (scene.guiding())
        scene.setBuildingsMode(NavBuildingsMode::off);
    else if (m.floorStackOn())
        scene.setBuildingsMode(NavBuildingsMode::outlineOnly);
    else
        scene.setBuildingsMode(NavBuildingsMode::full);
}

// ---- look and theme --------------------------------------------------------------------------

void NavFloors::applyTheme(bool dark, bool marauder)
{
    // Compared before the new values are stored; afterwards the difference would be lost and the
    // redraw skipped.
    const bool changed = m_dark != dark || m.scene().marauder() != marauder;
    m_dark = dark;
    m.scene().setDark(dark);
    m.scene().setMarauder(marauder);
    if (!changed)
        return;
    // An empty key matches no load in progress, so faded rooms made in the old look are dropped
    // even if refreshFadedFloors returns early.
    m_fadedFloorKey.clear();
    refreshUnitShapes();
    refreshFadedFloors();
    m.refreshRouteLines();
    m.refreshMarkers();
    detach(refreshFloorStack(), "floor stack refresh");
}

bool NavFloors::checkThemePhrase(const QString &text, ThemeStore &theme)
{
    const auto match = ThemeStore::matchPhrase(text);
    if (!match) {
        // Text that is no phrase is an ordinary search; the result tells the caller whether the
        // text was used up as a phrase.
        m.setQuery(text);
        m.setSearchActive(true);
        return false;
    }
    theme.setMarauder(*match == ThemeStore::PhraseMatch::Enable);
    // Reads the theme back after setting it, so the notice names the state now in effect.
    m.setToast(theme.marauder() ? kThemeOnToast : kThemeOffToast);
    return true;
}

} // namespace qvn
