// SPDX-License-Identifier: MIT
#include "tools/mapscenes/samplemapscene.h"

#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"
#include "map/mapgeometry.h"
#include "map/mappalette.h"
#include "ui/themecolor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <cmath>

namespace qvn {
namespace {

// A file that cannot be opened reads as empty, just like an empty one, so load() notices trouble
// only by what the parsers make of the bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Fixed identifiers, so the same state gives the same scene (and the same picture).
QUuid fixedId(int n)
{
    // The number goes into the first 32 bits and the rest stays zero, so different numbers give
    // different ids. Taken so far: 1 and 3 for cameras, 2 for the follow command.
    return QUuid(0x51a7e000u + uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Picks an existing vertex by its index; it neither interpolates nor weighs by length, so densely
// drawn stretches take up more of the fraction.
NavLonLat pointAlong(const QList<NavLonLat> &line, double fraction)
{
    if (line.isEmpty())
        return {};
    // The cast drops the decimals: with 6 points, 0.5 gives 0.5 * 5 = 2.5, so index 2. On a
    // two-point line every fraction from 0 to just under 1 gives the first point. The clamp keeps
    // fractions outside 0 to 1 on the line.
    const qsizetype i
        = std::clamp<qsizetype>(qsizetype(fraction * double(line.size() - 1)), 0, line.size() - 1);
    return line[i];
}

// Good only for comparing distances: there is no square root and the unit is degrees of latitude,
// squared.
double squaredDegrees(NavLonLat a, NavLonLat b)
{
    // A degree of longitude shrinks with the cosine of the latitude: at 60° north, 0.002° of
    // longitude counts like 0.001° of latitude.
    const double x = (a.lon - b.lon) * std::cos(a.lat * M_PI / 180);
    return x * x + (a.lat - b.lat) * (a.lat - b.lat);
}

// The mean of the vertices, not the centre of the area; a closed ring counts its repeated corner
// twice. The ring must not be empty, as the size is the divisor; both callers first require three
// points.
NavLonLat ringCentre(const NavRing &ring)
{
    double lon = 0, lat = 0;
    for (const NavLonLat &p : ring) {
        lon += p.lon;
        lat += p.lat;
    }
    return { lon / double(ring.size()), lat / double(ring.size()) };
}

/// The outer ring of the footprint nearest to `to` among the buildings other than `code`.
NavRing nearestOtherFootprint(const QByteArray &json, const QString &code, NavLonLat to)
{
    NavRing best;
    // Has no meaning until `best` holds a ring, which is why the comparison below tests
    // `best.isEmpty()` first.
    double bestDistance = 0;
    const QJsonArray features = QJsonDocument::fromJson(json).object().value("features").toArray();
    for (const QJsonValue &value : features) {
        const QJsonObject feature = value.toObject();
        if (feature.value("properties").toObject().value("code").toString() == code)
            continue;
        // Takes the first ring of a polygon and ignores any holes. Missing geometry turns into an
        // empty array here and is dropped by the size check below.
        const QJsonArray outer
            = feature.value("geometry").toObject().value("coordinates").toArray().at(0).toArray();
        NavRing ring;
        for (const QJsonValue &point : outer) {
            const QJsonArray c = point.toArray();
            if (c.size() >= 2)
                ring.append({ c.at(0).toDouble(), c.at(1).toDouble() });
        }
        if (ring.size() < 3)
            continue;
        const double distance = squaredDegrees(ringCentre(ring), to);
        // Strictly less, so of two equally near footprints the earlier one in the file stays.
        if (best.isEmpty() || distance < bestDistance) {
            best = ring;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QStringList SampleMapScene::stateNames()
{
    return { QStringLiteral("floor"), QStringLiteral("route"), QStringLiteral("markers"),
        QStringLiteral("heading-up-follow"), QStringLiteral("no-base-map") };
}

// Only the rooms are required. Without a usable graph, index or footprint file the scene still
// loads, with a straight walk, no levels or no neighbouring building.
std::optional<SampleMapScene> SampleMapScene::load(const QString &campusDir, QString *error)
{
    const QDir dir(campusDir);
    SampleMapScene scene;
    for (const NavFeature &f : NavFeature::parseCollection(readFile(
             dir.filePath(QStringLiteral("venue/buildings/HG/%1.geojson").arg(QLatin1String(kLevel)))))) {
        if (f.kind == NavFeature::Kind::unit && !f.polygons.isEmpty())
            scene.m_rooms.append(f);
    }
    // Corridors stay in m_rooms to be drawn, but cannot be an end of the route. Requiring a centre
    // here is what allows `first` and `last` to be dereferenced below.
    const auto isRoom
        = [](const NavFeature &f) { return f.typeKey != u"corridor" && f.center().has_value(); };
    const auto first = std::find_if(scene.m_rooms.cbegin(), scene.m_rooms.cend(), isRoom);
    // Searched from the back, so the route runs from the first room in the file to the last. If
    // `first` exists, this finds one too, possibly the same room.
    const auto last = std::find_if(scene.m_rooms.crbegin(), scene.m_rooms.crend(), isRoom);
    if (first == scene.m_rooms.cend()) {
        if (error)
            *error = QStringLiteral("no rooms on %1 in %2").arg(QLatin1String(kLevel), campusDir);
        return std::nullopt;
    }
    double lon = 0, lat = 0;
    for (const NavFeature &f : std::as_const(scene.m_rooms)) {
        // A unit without a centre counts as lying at the first room's, so dividing by the full
        // number of units still gives a proper mean.
        const NavLonLat c = f.center().value_or(*first->center());
        lon += c.lon;
        lat += c.lat;
    }
    scene.m_centre = { lon / double(scene.m_rooms.size()), lat / double(scene.m_rooms.size()) };

    const NavLonLat from = *first->center(), to = *last->center();
    const QByteArray graphJson = readFile(dir.filePath(QStringLiteral("graph/tavrin.v2.json")));
    const std::shared_ptr<const NavGraph> graph
        = NavGraph::fromJson(std::string_view(graphJson.constData(), std::size_t(graphJson.size())));
    std::optional<RoutePlan> plan;
    if (graph) {
        RouteQuery query;
        query.startLon = from.lon;
        query.startLat = from.lat;
        query.startLevel = kLevel;
        query.destinationLon = to.lon;
        query.destinationLat = to.lat;
        query.destinationLevel = kLevel;
        query.destinationRoom = last->id.toStdString();
        plan = RoutePlanner::plan(*graph, query);
    }
    if (plan) {
        for (const RouteLegDTO &leg : plan->route.legs) {
            NavLine line;
            for (const QList<double> &c : leg.coords) {
                if (c.size() >= 2)
                    line.append({ c[0], c[1] });
            }
            // Legs on the shown level are drawn as route and also joined into one walk; legs on
            // other levels are only dimmed. The walk therefore jumps straight across any leg left
            // out between two others.
            if (leg.levelId == QLatin1String(kLevel)) {
                scene.m_routeLines.append(line);
                scene.m_walk += line;
            } else {
                scene.m_dimmedLines.append(line);
            }
        }
    }
    // Guarantees at least two points in the walk, which state() relies on when it takes the front
    // and back.
    if (scene.m_walk.size() < 2) {
        // No walk graph or no route: a straight line still shows the route's look.
        scene.m_routeLines = { { from, to } };
        scene.m_walk = { from, to };
    }
    if (const std::optional<VenueIndex> index
        = decodeVenueIndex(readFile(dir.filePath(QStringLiteral("venue/index.json"))))) {
        for (const VenueIndex::Building &building : index->buildings) {
            if (building.code == u"HG")
                scene.m_levels = building.levels;
        }
    }
    // Nearest to the end of the route, not to its start. An empty ring, when nothing qualifies,
    // makes routeIntoAnotherBuilding() answer nullopt.
    scene.m_otherFootprint = nearestOtherFootprint(
        readFile(dir.filePath(QStringLiteral("venue/qhv-footprints.json"))), QStringLiteral("HG"), to);
    return scene;
}

// Builds on the "route" state, then adds a solid line to the door and replaces the dimmed lines,
// the end marker and the camera.
std::optional<MapSceneState> SampleMapScene::routeIntoAnotherBuilding(bool dark, bool parchment) const
{
    if (m_otherFootprint.size() < 3)
        return std::nullopt;
    MapSceneState s = state(QStringLiteral("route"), dark, parchment);
    // Out to the other building's nearest corner on this floor, then on upstairs in there.
    const NavLonLat end = m_walk.back();
    NavLonLat door = m_otherFootprint.front();
    for (const NavLonLat &p : m_otherFootprint) {
        if (squaredDegrees(p, end) < squaredDegrees(door, end))
            door = p;
    }
    const NavLonLat inside = ringCentre(m_otherFootprint);
    s.routeLines.append({ end, door });
    s.routeDimmedLines = { { door, inside } };
    s.markers
        = { { QStringLiteral("route-end"), NavMarker::RouteEnd {}, inside, QStringLiteral("Destination") } };
    // The box starts at the destination because no solid line reaches it; the loop then widens it
    // over those lines, whose last point is the door.
    double west = inside.lon, east = inside.lon, south = inside.lat, north = inside.lat;
    for (const NavLine &line : std::as_const(s.routeLines)) {
        for (const NavLonLat &p : line) {
            west = std::min(west, p.lon);
            east = std::max(east, p.lon);
            south = std::min(south, p.lat);
            north = std::max(north, p.lat);
        }
    }
    s.camera = NavCameraCommand { fixedId(3), { (west + east) / 2, (south + north) / 2 }, 17, false,
        QList<NavLonLat> { { west, south }, { east, north } }, std::nullopt, std::nullopt };
    return s;
}

// Starts from an empty state rather than from state(), so it carries no units, route or camera.
std::optional<MapSceneState> SampleMapScene::floorStack(bool dark, bool parchment) const
{
    MapSceneState s;
    s.dark = dark;
    s.marauder = parchment;
    s.visibleCenter = m_centre;
    s.floorStack = MapGeometry::floorSlabs(m_levels, QString::fromLatin1(kLevel));
    // A single slab makes no stack, so the caller gets nullopt.
    if (s.floorStack.size() < 2)
        return std::nullopt;
    s.floorStackFootprint = MapGeometry::floorFootprint(m_rooms);
    const auto room = std::find_if(
        m_rooms.cbegin(), m_rooms.cend(), [](const NavFeature &f) { return f.typeKey != u"corridor"; });
    if (room != m_rooms.cend())
        s.floorStackTarget = room->polygons;
    s.floorStackSlabColor = ThemeColor::resolve(ThemeColor::Token::floorSlab, dark, parchment);
    s.floorStackGlowColor = ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment);
    s.floorStackBottomInset = 120;
    s.floorStackRevision = 1;
    return s;
}

// An unknown name is not an error: like "floor" and "no-base-map", it gives just the units, the
// camera and the own position at the start of the walk.
MapSceneState SampleMapScene::state(const QString &name, bool dark, bool parchment) const
{
    MapSceneState s;
    s.dark = dark;
    s.marauder = parchment;
    s.visibleCenter = m_centre;
    s.visibleZoom = 19;
    for (const NavFeature &f : m_rooms) {
        NavUnitShape unit;
        unit.id = f.id;
        unit.polygons = f.polygons;
        unit.fill = MapPalette::unitFill(f.typeKey, dark, parchment);
        unit.stroke = dark ? unit.fill.lighter(140) : unit.fill.darker(125);
        unit.label = f.name;
        unit.typeKey = f.typeKey;
        s.units.append(unit);
    }
    s.camera = NavCameraCommand { fixedId(1), m_centre, 19, false, std::nullopt, std::nullopt, std::nullopt };
    const NavLonLat start = m_walk.front(), end = m_walk.back();
    s.me = NavMe { start, std::nullopt, 4, QString::fromLatin1(kLevel), 0, false };
    const bool route = name == u"route" || name == u"heading-up-follow";
    if (route) {
        s.routeLines = m_routeLines;
        s.routeDimmedLines = m_dimmedLines;
        s.markers
            = { { QStringLiteral("route-end"), NavMarker::RouteEnd {}, end, QStringLiteral("Destination") } };
    }
    if (name == u"markers") {
        s.markers = {
            { QStringLiteral("canteen-1"), NavMarker::Pin { QStringLiteral("fork.knife") },
                pointAlong(m_walk, 0.3), QStringLiteral("Mensa") },
            { QStringLiteral("study-1"), NavMarker::Pin { QStringLiteral("book.fill") },
                pointAlong(m_walk, 0.7), QStringLiteral("Library") },
            { QStringLiteral("friend-u-grace"), NavMarker::Friend { QStringLiteral("u-grace") },
                { m_centre.lon + 0.0002, m_centre.lat + 0.0001 }, QStringLiteral("Grace") },
            { QStringLiteral("friend-u-linus"), NavMarker::Friend { QStringLiteral("u-linus") },
                { m_centre.lon - 0.0002, m_centre.lat - 0.00005 }, QStringLiteral("Linus") },
            { QStringLiteral("selected"), NavMarker::Selected {}, end, QStringLiteral("Selected") },
            { QStringLiteral("transition-1"), NavMarker::Transition { true, true, QStringLiteral("2") },
                pointAlong(m_walk, 0.5), {} },
        };
    }
    if (name == u"heading-up-follow") {
        const NavLonLat at = pointAlong(m_walk, 0.4);
        const NavLonLat next = pointAlong(m_walk, 0.6);
        // Degrees clockwise from north: atan2 takes east first, then north. Due west gives -90,
        // and adding 360 before the fmod makes it 270. Two identical points give 0.
        const double bearing = std::fmod(
            std::atan2((next.lon - at.lon) * std::cos(at.lat * M_PI / 180), next.lat - at.lat) * 180 / M_PI
                + 360,
            360);
        s.me = NavMe { at, bearing, 4, QString::fromLatin1(kLevel), 0, false };
        s.guiding = true;
        s.follow = NavFollow { bearing, 20, 0.4, fixedId(2), {} };
        // The follow command takes the place of the fixed camera set above, so the state does not
        // carry both.
        s.camera.reset();
    }
    // The same number in every state, so revisions alone do not tell two of these states apart.
    s.unitsRevision = s.routeRevision = s.markersRevision = 1;
    return s;
}

} // namespace qvn
