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
    QPointer<NavigateModel> self(&m);
    if (!m.m_levelId || *m.m_levelId != levelId)
        m.hapticSelection();
    m.setLevelId(levelId);
    if (const auto owner = m.m_venue->buildingForLevel(levelId); owner && owner->code != m.m_focusedBuilding)
        m.setFocusedBuilding(owner->code);
    const QList<NavFeature> features = co_await m.m_venue->features(levelId);
    if (!self || m.m_levelId != levelId)
        co_return; // gone, or another floor was chosen meanwhile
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
    const auto building = m.m_venue->building(code);
    if (!building)
        co_return;
    m.setFocusedBuilding(building->code);
    const bool showsOneOfIts = m.m_levelId
        && std::any_of(building->levels.cbegin(), building->levels.cend(),
            [&](const VenueIndex::Level &l) { return l.id == *m.m_levelId; });
    std::optional<QString> floor = preferredLevel;
    if (!floor) {
        if (showsOneOfIts)
            floor = m.m_levelId;
        else if (const auto ground = VenueStore::groundLevel(*building))
            floor = ground->id;
    }
    if (floor) {
        QString level = *floor;
        co_await selectLevel(level);
        if (!self)
            co_return;
    }
    if (m.m_mode == NavMode::study)
        m.rebuildStudyList();
}

void NavFloors::handleRegionChange(NavLonLat center, double zoom, double pitch)
{
    Q_UNUSED(pitch);
    m.setZoom(zoom);
    if (m.m_floorStackOn && zoom < kStackOffBelow)
        setFloorStack(false, false);
    updateIndoorZoom(zoom);
    if (m.guideActive())
        return; // active guidance owns building and floor
    const double now = m.clock().now();
    if (zoom < kBuildingCheckZoom || now - m.m_lastRegionBuildingCheck <= kBuildingCheckEvery)
        return;
    m.m_lastRegionBuildingCheck = now;
    const auto under = m.m_venue->buildingAt(center.lon, center.lat);
    if (!under || under->code == m.m_focusedBuilding)
        return;
    if (!m.m_routeSession) {
        detach(switchBuilding(under->code, std::nullopt), "building switch");
        return;
    }
    for (const RouteLegDTO &leg : m.m_routeSession->route.legs) {
        if (!leg.levelId || leg.kind == QLatin1String("stairs") || leg.kind == QLatin1String("lift"))
            continue;
        const auto legBuilding = m.m_venue->buildingForLevel(*leg.levelId);
        if (legBuilding && legBuilding->code == under->code) {
            detach(selectLevel(*leg.levelId), "route floor switch");
            return;
        }
    }
}

void NavFloors::updateIndoorZoom(double zoom)
{
    const bool indoor = m.m_indoorZoom ? zoom >= kIndoorOff : zoom >= kIndoorOn;
    if (indoor == m.m_indoorZoom)
        return;
    m.setIndoorZoom(indoor);
    if (!indoor) {
        m.m_selectedUnitId.reset();
        m.m_fadedFloorShapes.clear();
        m.m_fadedFloorKey.clear();
    }
    refreshUnitShapes();
    refreshFadedFloors();
}

// ---- shapes ----------------------------------------------------------------------------------

void NavFloors::refreshBuildingShapes()
{
    QList<NavBuildingShape> shapes;
    for (const VenueIndex::Building &building : m.m_venue->campusBuildings())
        shapes.append(buildingShape(building));
    m.m_scene->setBuildingShapes(shapes);
}

NavBuildingShape NavFloors::buildingShape(const VenueIndex::Building &building) const
{
    NavBuildingShape shape;
    shape.code = building.code;
    shape.polygons = m.m_venue->footprints().value(building.code);
    if (const auto name = m.m_venue->footprintNames().constFind(building.code);
        name != m.m_venue->footprintNames().constEnd())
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
    if (!m.m_routeSession && !m.m_indoorZoom) {
        if (!m.m_scene->units().isEmpty())
            m.m_scene->setUnits({});
        return;
    }
    UnitShapeLook look;
    look.dark = m.m_dark;
    look.parchment = m.m_scene->marauder();
    look.studyMode = m.m_mode == NavMode::study;
    look.occupancy = &m.m_occupancy;
    look.routeUnitIds = QSet<QString>(m.m_routeUnitIds.cbegin(), m.m_routeUnitIds.cend());
    look.selectedUnitId = m.m_selectedUnitId;
    QList<NavUnitShape> shapes = m.m_fadedFloorShapes;
    shapes.reserve(shapes.size() + m.m_levelFeatures.size());
    for (const NavFeature &feature : m.m_levelFeatures) {
        if (auto shape = unitShape(feature, look))
            shapes.append(std::move(*shape));
    }
    m.m_scene->setUnits(shapes);
}

// ---- faded floors ----------------------------------------------------------------------------

QString NavFloors::fadedFloorKey() const
{
    return m.m_focusedBuilding + u'#' + m.m_levelId.value_or(QString()) + u'#' + flag(m.m_dark) + u'#'
        + flag(m.m_scene->marauder());
}

void NavFloors::refreshFadedFloors()
{
    if (m.m_routeSession || !m.m_indoorZoom || !m.m_levelId) {
        if (!m.m_fadedFloorShapes.isEmpty()) {
            m.m_fadedFloorShapes.clear();
            m.m_fadedFloorKey.clear();
            refreshUnitShapes();
        }
        return;
    }
    const QString key = fadedFloorKey();
    if (key == m.m_fadedFloorKey)
        return;
    m.m_fadedFloorKey = key;
    const QStringList adjacent = adjacentLevelIds(*m.m_levelId);
    if (adjacent.isEmpty()) {
        if (!m.m_fadedFloorShapes.isEmpty()) {
            m.m_fadedFloorShapes.clear();
            refreshUnitShapes();
        }
        return;
    }
    detach(loadFadedFloors(adjacent, key, m.m_dark), "faded floors load");
}

QStringList NavFloors::adjacentLevelIds(const QString &levelId) const
{
    const auto building = m.m_venue->building(m.m_focusedBuilding);
    if (!building)
        return {};
    QList<VenueIndex::Level> levels = building->levels;
    sortLevelsTopFirst(levels);
    const auto at = std::find_if(
        levels.cbegin(), levels.cend(), [&](const VenueIndex::Level &l) { return l.id == levelId; });
    if (at == levels.cend())
        return {};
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
        const QList<NavFeature> features = co_await m.m_venue->features(id);
        if (!self)
            co_return;
        shapes += fadedShapes(features, dark, m.m_scene->marauder());
    }
    if (m.m_fadedFloorKey != key)
        co_return; // made for a building, floor or look no longer shown
    m.m_fadedFloorShapes = shapes;
    refreshUnitShapes();
}

// ---- floor stack -----------------------------------------------------------------------------

bool NavFloors::canShowFloorStack() const
{
    const auto building = m.m_venue->building(m.m_focusedBuilding);
    if (!building || building->levels.size() < 2 || m.m_routeSession || !m.m_s.app)
        return false;
    if (m.m_s.app->settings().mapStyle() != AppSettings::MapStyle::olvex)
        return false;
    return m.m_indoorZoom || m.m_floorStackOn;
}

void NavFloors::setFloorStack(bool on, bool haptic)
{
    const bool wanted = on && canShowFloorStack();
    if (wanted == m.m_floorStackOn)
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
    const auto building = m.m_venue->building(m.m_focusedBuilding);
    if (!m.m_floorStackOn || !canShowFloorStack() || !building) {
        clearFloorStack();
        co_return;
    }
    const QList<NavFloorSlab> slabs = MapGeometry::floorSlabs(building->levels, m.m_levelId);
    const NavRing outline = co_await buildingFootprint(*building);
    if (!self || !m.m_floorStackOn || m.m_focusedBuilding != building->code)
        co_return;
    MapScene &scene = *m.m_scene;
    const QColor slab = ThemeColor::resolve(ThemeColor::Token::floorSlab, m.m_dark, scene.marauder());
    const QColor glow = ThemeColor::resolve(ThemeColor::Token::accent, m.m_dark, scene.marauder());
    double inset = m.m_selection ? kStackInsetWithSelection : 0;
    QList<NavPolygon> target;
    if (m.m_selectedUnitId) {
        for (const NavFeature &f : m.m_levelFeatures) {
            if (f.id == *m.m_selectedUnitId) {
                target = f.polygons;
                break;
            }
        }
    }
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
    scene.setFloorStackRevision(scene.floorStackRevision() + 1);
}

void NavFloors::clearFloorStack()
{
    MapScene &scene = *m.m_scene;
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
    if (const auto cached = m.m_footprints.constFind(building.code); cached != m.m_footprints.constEnd())
        co_return *cached;
    const QList<NavPolygon> shipped = m.m_venue->footprints().value(building.code);
    if (!shipped.isEmpty()) {
        const NavPolygon *largest = nullptr;
        double largestArea = -1;
        for (const NavPolygon &polygon : shipped) {
            const double area = MapGeometry::polygonsAreaM2({ polygon });
            if (area > largestArea) {
                largest = &polygon;
                largestArea = area;
            }
        }
        if (largest && !largest->isEmpty() && largest->first().size() > 2) {
            m.m_footprints.insert(building.code, largest->first());
            co_return largest->first();
        }
    }
    QList<NavFeature> features;
    const auto shownOwner = m.m_levelId ? m.m_venue->buildingForLevel(*m.m_levelId) : std::nullopt;
    if (!m.m_levelFeatures.isEmpty() && shownOwner && shownOwner->code == building.code) {
        features = m.m_levelFeatures;
    } else {
        QString level;
        if (const auto ground = VenueStore::groundLevel(building))
            level = ground->id;
        else if (!building.levels.isEmpty())
            level = building.levels.first().id;
        features = co_await m.m_venue->features(level);
        if (!self)
            co_return NavRing {};
    }
    // The hull of a large floor takes long enough to stall a frame: a worker computes it.
    QFuture<NavRing> hull = QtConcurrent::run([features] { return MapGeometry::floorFootprint(features); });
    NavRing outline = co_await hull;
    if (!self)
        co_return NavRing {};
    if (outline.size() <= 2) {
        outline = MapGeometry::bboxRing(building.bbox);
        if (outline.size() < 3)
            co_return outline;
    }
    m.m_footprints.insert(building.code, outline);
    co_return outline;
}

void NavFloors::syncBuildingsMode()
{
    MapScene &scene = *m.m_scene;
    if (scene.guiding())
        scene.setBuildingsMode(NavBuildingsMode::off);
    else if (m.m_floorStackOn)
        scene.setBuildingsMode(NavBuildingsMode::outlineOnly);
    else
        scene.setBuildingsMode(NavBuildingsMode::full);
}

// ---- look and theme --------------------------------------------------------------------------

void NavFloors::applyTheme(bool dark, bool marauder)
{
    const bool changed = m.m_dark != dark || m.m_scene->marauder() != marauder;
    m.m_dark = dark;
    m.m_scene->setDark(dark);
    m.m_scene->setMarauder(marauder);
    if (!changed)
        return;
    m.m_fadedFloorKey.clear();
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
        m.setQuery(text);
        m.setSearchActive(true);
        return false;
    }
    theme.setMarauder(*match == ThemeStore::PhraseMatch::Enable);
    m.setToast(theme.marauder() ? kThemeOnToast : kThemeOffToast);
    return true;
}

} // namespace qvn
