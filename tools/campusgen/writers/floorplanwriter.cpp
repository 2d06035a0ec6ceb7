// SPDX-License-Identifier: MIT
// venue/buildings/<code>/<level id>.geojson: the floor plan of every level (rooms, corridors,
// stairs and lift units, toilets, study places, canteens as polygons; points of interest as
// points; doorways as lines of kind "door" along their walls), and venue/qhv-footprints.json:
// the outline of every building.
//
// Ids, codes and names are the walk graph's room ids and the search database's codes, so a
// search hit, a route and a highlighted room name the same place. Lecture halls carry a pillar
// as a hole (kept clear of the room's walk-graph node); toilets are two cubicle blocks written
// as one MultiPolygon.
#include "core/geo/metresperdegree.h"
#include "tools/campusgen/campuswriter.h"
#include "venue/store/navfeature.h"

#include <QJsonObject>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

using namespace qvn;
using namespace qvn::campus;

struct LonLatBox
{
    double minLon, minLat, maxLon, maxLat;
};

LonLatBox lonLatBoxOf(const CampusRing &ring)
{
    LonLatBox box { ring.first().lon, ring.first().lat, ring.first().lon, ring.first().lat };
    for (const NavLonLat &p : ring) {
        box.minLon = std::min(box.minLon, p.lon), box.maxLon = std::max(box.maxLon, p.lon);
        box.minLat = std::min(box.minLat, p.lat), box.maxLat = std::max(box.maxLat, p.lat);
    }
    return box;
}

/// Counter-clockwise closed rectangle, rounded like every model position (1e-7°).
NavRing rectangle(double minLon, double minLat, double maxLon, double maxLat)
{
    auto r = [](double v) { return std::round(v * 1e7) / 1e7; };
    return { { r(minLon), r(minLat) }, { r(maxLon), r(minLat) }, { r(maxLon), r(maxLat) },
        { r(minLon), r(maxLat) }, { r(minLon), r(minLat) } };
}

/// A 0.6 m square pillar a quarter of the way along the room, on its middle line; the room's
/// node sits at its centre, so the pillar never covers it.
NavRing pillarHole(const CampusRoom &room)
{
    const LonLatBox box = lonLatBoxOf(room.footprint);
    const double lat = (box.minLat + box.maxLat) / 2;
    const double lon = box.minLon + (box.maxLon - box.minLon) / 4;
    const double halfLat = geo::kMeanScale.dLat(0.3);
    const double halfLon = geo::MetresPerDegree::dLon(0.3, lat);
    NavRing hole = rectangle(lon - halfLon, lat - halfLat, lon + halfLon, lat + halfLat);
    std::reverse(hole.begin(), hole.end()); // holes run clockwise
    return hole;
}

QList<NavPolygon> roomPolygons(const CampusRoom &room)
{
    if (room.footprint.size() < 4)
        return {};
    if (room.kind == RoomKind::Lecture && room.areaM2 >= 40)
        return { NavPolygon { room.footprint, pillarHole(room) } };
    if (room.kind == RoomKind::Toilet) {
        const LonLatBox box = lonLatBoxOf(room.footprint);
        const double mid = (box.minLon + box.maxLon) / 2;
        const double gap = (box.maxLon - box.minLon) / 20; // a thin partition wall
        return { NavPolygon { rectangle(box.minLon, box.minLat, mid - gap, box.maxLat) },
            NavPolygon { rectangle(mid + gap, box.minLat, box.maxLon, box.maxLat) } };
    }
    return { NavPolygon { room.footprint } };
}

/// The name a floor plan gives a room: its own name (a lecture hall's, a canteen's, a lab's),
/// but none when the name only repeats its use ("Seminar Room", "Office, Institute of ...")
/// and the room has a code. The map labels a room with its name, else its code, so five
/// seminar rooms on a floor read "HG 1.03", "HG 1.05", ... rather than one word five times.
/// Toilets keep theirs: a user looks for the word, not a number.
QString mapName(const CampusRoom &room)
{
    if (room.code.isEmpty() || room.kind == RoomKind::Toilet || room.useType.isEmpty())
        return room.name;
    const bool repeatsUse = room.name.compare(room.useType, Qt::CaseInsensitive) == 0
        || room.name.startsWith(room.useType + u',', Qt::CaseInsensitive);
    return repeatsUse ? QString() : room.name;
}

QJsonObject roomProperties(const CampusRoom &room)
{
    QJsonObject properties { { QStringLiteral("id"), room.id },
        { QStringLiteral("type_key"), roomKindKey(room.kind) },
        { QStringLiteral("area_m2"), std::round(room.areaM2 * 10) / 10 } };
    if (const QString name = mapName(room); !name.isEmpty())
        properties.insert(QStringLiteral("name"), name);
    if (!room.code.isEmpty())
        properties.insert(QStringLiteral("code"), room.code);
    if (room.seats > 0)
        properties.insert(QStringLiteral("seats"), room.seats);
    if (!room.useType.isEmpty())
        properties.insert(QStringLiteral("use_type"), room.useType);
    return properties;
}

/// A doorway as a two-point line of its width along its wall, centred on the door's position.
/// Map layers draw units only; the line is there for whoever matches doors to rooms (the
/// camera placement ties its world to the plan at named doors).
QJsonObject doorFeature(const CampusDoor &door)
{
    auto r = [](double v) { return std::round(v * 1e7) / 1e7; };
    const double bearing = qDegreesToRadians(door.wallBearingDeg);
    const double half = door.widthM / 2;
    const double dLat = geo::kMeanScale.dLat(half * std::cos(bearing));
    const double dLon = geo::MetresPerDegree::dLon(half * std::sin(bearing), door.pos.lat);
    const QList<NavLonLat> line { { r(door.pos.lon - dLon), r(door.pos.lat - dLat) },
        { r(door.pos.lon + dLon), r(door.pos.lat + dLat) } };
    return geoJSONLineFeature(
        line, { { QStringLiteral("id"), door.id }, { QStringLiteral("kind"), QStringLiteral("door") } });
}

QByteArray floorPlanJson(const CampusModel &model, const QString &levelId)
{
    QList<QJsonObject> features;
    for (const CampusRoom *room : model.roomsOn(levelId)) {
        const QList<NavPolygon> polygons = roomPolygons(*room);
        if (!polygons.isEmpty())
            features.append(geoJSONPolygonFeature(polygons, roomProperties(*room)));
    }
    for (const CampusPoi *poi : model.poisOn(levelId)) {
        QJsonObject properties { { QStringLiteral("id"), poi->id },
            { QStringLiteral("type_key"), QStringLiteral("poi") }, { QStringLiteral("kind"), poi->kind } };
        if (!poi->name.isEmpty())
            properties.insert(QStringLiteral("name"), poi->name);
        features.append(geoJSONPointFeature(poi->pos, properties));
    }
    for (const CampusDoor &door : model.doors()) {
        if (door.levelId == levelId && door.widthM > 0)
            features.append(doorFeature(door));
    }
    return geoJSONFeatureCollectionData(features);
}

bool writeFloorPlans(const CampusModel &model, const QString &outDir, QString *error)
{
    QList<QJsonObject> footprints;
    for (const CampusBuilding &building : model.buildings()) {
        for (const CampusLevel *level : model.levelsOf(building.code)) {
            const QString path
                = QStringLiteral("venue/buildings/%1/%2.geojson").arg(building.code, level->id);
            if (!writeCampusFile(outDir, path, floorPlanJson(model, level->id), error))
                return false;
        }
        if (building.footprint.size() >= 4) {
            footprints.append(geoJSONPolygonFeature({ NavPolygon { building.footprint } },
                { { QStringLiteral("code"), building.code }, { QStringLiteral("name"), building.name } }));
        }
    }
    return writeCampusFile(
        outDir, QStringLiteral("venue/qhv-footprints.json"), geoJSONFeatureCollectionData(footprints), error);
}

} // namespace

QVN_CAMPUS_WRITER("floorplans", writeFloorPlans)
