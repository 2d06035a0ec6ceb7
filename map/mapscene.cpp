// SPDX-License-Identifier: MIT
#include "map/mapscene.h"

#include "core/appconfig.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace qvn {

namespace {

/// Stores `value` when it differs and says whether it did.
template <typename T> bool store(T &field, const T &value)
{
    // The setters emit only when this returns true, so writing an equal value again wakes no
    // listener. Two empty optionals count as equal.
    if (field == value)
        return false;
    field = value;
    return true;
}

bool storeColor(QColor &field, const QColor &value)
{
    // QColor's own comparison also looks at the colour specification, so one colour given as RGB
    // and as HSV would count as a change; sameColor decides here instead.
    if (sameColor(field, value))
        return false;
    field = value;
    return true;
}

} // namespace

MapScene::MapScene(QObject *parent)
    : MapScene(AppConfig::current().campusCentre, parent)
{
}

MapScene::MapScene(NavLonLat campusCentre, QObject *parent)
    : QObject(parent)
{
    // The visible centre stays here until the first setVisibleRegion or applyState.
    m.visibleCenter = campusCentre;
}

// Checks in debug builds only, since Q_ASSERT_X is compiled out under QT_NO_DEBUG. Without an
// application object there is no main thread to compare with, and the check passes.
void MapScene::assertMainThread() const
{
    // The scene has no lock: back ends read it in their update passes on the main thread.
    Q_ASSERT_X(
        !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
        "MapScene", "written off the main thread");
}

// Takes over a whole snapshot field by field, and signals go out along the way, so a directly
// connected slot can see new fields beside old ones. Within a group the content is stored before
// its revision, so whoever waits for the revision signal finds the content complete.
void MapScene::applyState(const MapSceneState &s)
{
    assertMainThread();
    // Assigned directly because setUnits would raise the revision itself, while the snapshot
    // brings its own number. The signal goes out even when the list is the same.
    m.units = s.units;
    emit unitsChanged();
    setUnitsRevision(s.unitsRevision);
    setRouteLines(s.routeLines);
    setRouteDimmedLines(s.routeDimmedLines);
    setRouteRevision(s.routeRevision);
    setMarkers(s.markers);
    setMarkersRevision(s.markersRevision);
    setMe(s.me);
    setGuiding(s.guiding);
    setFollow(s.follow);
    setCamera(s.camera);
    setFloorStack(s.floorStack);
    setFloorStackFootprint(s.floorStackFootprint);
    setFloorStackSlabColor(s.floorStackSlabColor);
    setFloorStackGlowColor(s.floorStackGlowColor);
    setFloorStackBottomInset(s.floorStackBottomInset);
    setFloorStackTarget(s.floorStackTarget);
    setFloorStackRevision(s.floorStackRevision);
    // Bypasses setBuildingShapes for the same reason as the units above.
    m.buildingShapes = s.buildingShapes;
    emit buildingShapesChanged();
    // Does not use setBuildingsMode, which counts the revision up. With scene and snapshot both at
    // 7 and a different mode, the number would go to 8 and back to 7, with two needless signals.
    if (store(m.buildingsMode, s.buildingsMode))
        emit buildingsModeChanged();
    setBuildingShapesRevision(s.buildingShapesRevision);
    setMarauder(s.marauder);
    setDark(s.dark);
    setEdgeInsets(s.edgeInsets);
    setVisibleRegion(s.visibleCenter, s.visibleZoom);
}

// Takes the number as given, so it may also go down; listeners can rely on it being different, not
// on it being larger.
void MapScene::setUnitsRevision(qint64 revision)
{
    assertMainThread();
    if (store(m.unitsRevision, revision))
        emit unitsRevisionChanged();
}

// Leaves routeRevision alone. Unlike setUnits, which counts for itself, the caller has to set the
// new revision after the lines.
void MapScene::setRouteLines(const QList<NavLine> &lines)
{
    assertMainThread();
    if (store(m.routeLines, lines))
        emit routeLinesChanged();
}

void MapScene::setRouteDimmedLines(const QList<NavLine> &lines)
{
    assertMainThread();
    if (store(m.routeDimmedLines, lines))
        emit routeDimmedLinesChanged();
}

void MapScene::setRouteRevision(qint64 revision)
{
    assertMainThread();
    if (store(m.routeRevision, revision))
        emit routeRevisionChanged();
}

// As with the route, the markers' revision is set separately and should follow the list.
void MapScene::setMarkers(const QList<NavMarker> &markers)
{
    assertMainThread();
    if (store(m.markers, markers))
        emit markersChanged();
}

void MapScene::setMarkersRevision(qint64 revision)
{
    assertMainThread();
    if (store(m.markersRevision, revision))
        emit markersRevisionChanged();
}

void MapScene::setMe(const std::optional<NavMe> &me)
{
    assertMainThread();
    if (store(m.me, me))
        emit meChanged();
}

void MapScene::setGuiding(bool guiding)
{
    assertMainThread();
    if (store(m.guiding, guiding))
        emit guidingChanged();
}

void MapScene::setFollow(const std::optional<NavFollow> &follow)
{
    assertMainThread();
    if (store(m.follow, follow))
        emit followChanged();
}

void MapScene::setCamera(const std::optional<NavCameraCommand> &camera)
{
    assertMainThread();
    if (store(m.camera, camera))
        emit cameraChanged();
}

void MapScene::setFloorStack(const QList<NavFloorSlab> &slabs)
{
    assertMainThread();
    if (store(m.floorStack, slabs))
        emit floorStackChanged();
}

void MapScene::setFloorStackFootprint(const NavRing &ring)
{
    assertMainThread();
    if (store(m.floorStackFootprint, ring))
        emit floorStackFootprintChanged();
}

void MapScene::setFloorStackSlabColor(const QColor &color)
{
    assertMainThread();
    if (storeColor(m.floorStackSlabColor, color))
        emit floorStackSlabColorChanged();
}

void MapScene::setFloorStackGlowColor(const QColor &color)
{
    assertMainThread();
    if (storeColor(m.floorStackGlowColor, color))
        emit floorStackGlowColorChanged();
}

void MapScene::setFloorStackBottomInset(double points)
{
    assertMainThread();
    // Compared exactly, so even a tiny difference in the inset counts as a change.
    if (store(m.floorStackBottomInset, points))
        emit floorStackBottomInsetChanged();
}

void MapScene::setEdgeInsets(const NavEdgeInsets &insets)
{
    assertMainThread();
    if (store(m.edgeInsets, insets))
        emit edgeInsetsChanged();
}

void MapScene::setFloorStackTarget(const QList<NavPolygon> &polygons)
{
    assertMainThread();
    if (store(m.floorStackTarget, polygons))
        emit floorStackTargetChanged();
}

// To be called after the other floor-stack setters: MapLibreMapView schedules an update pass on
// this signal, while the single setters do not touch the revision.
void MapScene::setFloorStackRevision(qint64 revision)
{
    assertMainThread();
    if (store(m.floorStackRevision, revision))
        emit floorStackRevisionChanged();
}

void MapScene::setBuildingShapesRevision(qint64 revision)
{
    if (store(m.buildingShapesRevision, revision))
        emit buildingShapesRevisionChanged();
}

// MapLibreMapView schedules an update pass on this signal as well, with no revision involved.
void MapScene::setMarauder(bool marauder)
{
    assertMainThread();
    if (store(m.marauder, marauder))
        emit marauderChanged();
}

// MapLibreMapView hands its coordinator a dark flag of its own, which this setter does not change.
void MapScene::setDark(bool dark)
{
    assertMainThread();
    if (store(m.dark, dark))
        emit darkChanged();
}

void MapScene::setUnits(const QList<NavUnitShape> &units)
{
    assertMainThread();
    // The shapes are not compared, so each call counts as a change, even with an equal list. They
    // are stored before the revision rises, so a slot on the revision signal reads the new ones.
    m.units = units;
    emit unitsChanged();
    setUnitsRevision(m.unitsRevision + 1);
}

void MapScene::setBuildingShapes(const QList<NavBuildingShape> &shapes)
{
    assertMainThread();
    // The same order and the same lack of comparison as in setUnits.
    m.buildingShapes = shapes;
    emit buildingShapesChanged();
    setBuildingShapesRevision(m.buildingShapesRevision + 1);
}

// Mode and shapes share one revision, so a reader that watches only that number notices a new mode
// too. An equal mode returns early and leaves the number as it is.
void MapScene::setBuildingsMode(NavBuildingsMode mode)
{
    assertMainThread();
    if (!store(m.buildingsMode, mode))
        return;
    emit buildingsModeChanged();
    setBuildingShapesRevision(m.buildingShapesRevision + 1);
}

void MapScene::updateMe(const std::optional<NavMe> &me)
{
    setMe(me);
}

void MapScene::stopFollowing()
{
    assertMainThread();
    // Guidance keeps its follow state: while guiding is on, the request is ignored.
    if (!m.follow || m.guiding)
        return;
    setFollow(std::nullopt);
}

void MapScene::fitCamera(const QList<NavLonLat> &points)
{
    // Comes before the check for points, so an empty list still ends following. During guidance
    // following stays on, yet the camera command below is set all the same.
    stopFollowing();
    if (points.isEmpty())
        return;
    // Starting from the first point keeps the box tight; starting from zeros would pull it towards
    // 0°, 0°.
    double west = points.first().lon, east = west, south = points.first().lat, north = south;
    for (const NavLonLat &p : points) {
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
    }
    NavCameraCommand command;
    // Each call makes a new id, so two fits of the same points are still two distinct commands.
    command.id = QUuid::createUuid();
    // The middle of the box, not the mean of the points: longitudes 10.0, 10.1 and 10.4 give 10.2.
    command.center = { (west + east) / 2, (south + north) / 2 };
    command.zoom = 17;
    command.animated = true;
    // South-west corner first, then north-east. A single point gives two equal corners, a box
    // without extent, with zoom 17 beside it.
    command.fit = QList<NavLonLat> { { west, south }, { east, north } };
    setCamera(command);
}

// Stores without comparing and without a signal, so nobody is told when the region moves; readers
// have to ask for the current value when they need it.
void MapScene::setVisibleRegion(NavLonLat center, double zoom)
{
    assertMainThread();
    m.visibleCenter = center;
    m.visibleZoom = zoom;
}

} // namespace qvn

#include "moc_mapscene.cpp"
