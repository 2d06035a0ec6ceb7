// SPDX-License-Identifier: MIT
#pragma once

// The sample campus: one seeded, deterministic model of a small fictional campus of the QHV
// university, from which every file format of the sample data is written (positioning bundles,
// walk graph, venue index, floor plans, search database, traces), so that all files describe
// the same campus.
//
// What the model holds (records in campusrecords.h):
//  - CampusInfo: campus word "tavrin", site prefix "QHV", the beacons' proximity UUID, the
//    origin of the campus metric frame (near Bern), seed, scale and a content version.
//  - Buildings with short letter codes ("HG", "NW", "FO"; more at larger scales), a footprint
//    (and, for the main building, the courtyard inside it), ground elevation and storey height, and their
//    levels bottom to top.
//  - Levels: id "<site>.<building>.<tag>" ("QHV.HG.E"; tags "U1", "E", "1", ...), the tag as
//    short display name, `index` = slot from 0 at the lowest level, `verticalOrder` 0 at the
//    ground level (negative below), `elevationM` = floor elevation above sea level.
//  - Rooms: every area of a floor (CampusRoom): lecture halls, seminar rooms, offices, labs,
//    toilets, study rooms, a library, canteens, storage, the corridor of each level (kind
//    Corridor) and the units of stairwells and lifts on each level (kinds Stairs, Lift, with
//    `shaftId`). Rooms proper have a code "<building> <tag>.<nn>" ("HG E.04"), a name and a
//    use type; every area has a closed footprint ring and a centre. Ids are unique campus-wide.
//  - Doors: one per room and per shaft unit, on the wall between it and the level's corridor.
//  - Shafts: stairwells and lifts; each serves every level of its building with one unit each.
//  - Entrances on the ground level: an entrance node inside, a node just outside ("OUT").
//  - Beacons: uuid, major (one per building), minor, position 0.1 m off a wall, level, room,
//    mount height, facing and measured power. Key "major:minor".
//  - Points of interest that are not rooms (info desk, printers, bike parking, a bus stop).
//  - The walk graph: nodes (id > 0, position, level id or "OUT", role, room) and undirected
//    edges (length, kind, verified/confidence, room, access class, shaft). Corridor centre-line
//    nodes; each door has a door node joined to the corridor ("corridor" edge, no room) and to
//    a node inside the room ("room_access" edge carrying the room id and its access class);
//    shaft units join the corridor without a room and each other across levels with "stairs"
//    or "lift" edges (carrying `shaftId`); entrances link to outdoor paths ("entrance",
//    "path", and "steps_out" where an entrance has steps). The graph is connected.
//
// Geometry is WGS 84 longitude/latitude in degrees, rounded to 1e-7° (about 1 cm) so that the
// values survive a text round trip exactly; CampusFrame gives metres east/north of the campus
// origin. Buildings are axis-aligned in that frame: a corridor along x through the middle of
// each level, rooms on both sides, a stairwell and a lift at the west end, a second stairwell
// at the east end of wide buildings. The main building ("HG", about 100 × 60 m) and the Forum
// close that wing into a ring round a courtyard (HG's south of the wing, the Forum's north):
// halls out to the entrances at both ends (".C2", ".C6"), a corridor up each cross wing (".C3",
// ".C5", doors on their east and west walls) and one the length of the parallel wing (".C4");
// their rooms are numbered after the wing's own. The wings keep their places on every scale.
//
// Sizes: scale 1 is the sample campus (3 buildings, 3–5 levels). Scale N has 3·N buildings with
// 4–7 levels; scale 50 gives ≥ 50k walk-graph nodes and ≥ 20k searchable documents.
//
// A CampusModel is immutable after construction and may be read from any thread.

#include "tools/campusgen/campusframe.h"
#include "tools/campusgen/campusrecords.h"

#include <QByteArray>
#include <QHash>
#include <optional>

namespace qvn::campus {

/// The plain contents of a model; the generator and the reader fill one and hand it to
/// CampusModel, which checks nothing but indexes it. List order is the generation order
/// (buildings in code order of creation, levels bottom to top per building, rooms per level).
struct CampusData
{
    CampusInfo info;
    QList<CampusBuilding> buildings;
    QList<CampusLevel> levels;
    QList<CampusRoom> rooms;
    QList<CampusDoor> doors;
    QList<CampusShaft> shafts;
    QList<CampusEntrance> entrances;
    QList<CampusBeacon> beacons;
    QList<CampusPoi> pois;
    QList<CampusNode> nodes;
    QList<CampusEdge> edges;

    friend bool operator==(const CampusData &, const CampusData &) = default;

    /// The first broken reference or duplicate id, as a text; empty when the data is coherent.
    [[nodiscard]] QString integrityProblem() const;
};

/// A point of the positioning grid: where a phone can be (inside a room, corridor or unit).
struct CampusGridPoint
{
    QString levelId;
    QString roomId;
    NavLonLat pos;
};

class CampusModel
{
public:
    CampusModel() = default;
    explicit CampusModel(CampusData data);

    [[nodiscard]] const CampusData &data() const { return m_data; }
    [[nodiscard]] const CampusInfo &info() const { return m_data.info; }
    /// Metric frame at the campus origin (x east, y north, metres).
    [[nodiscard]] CampusFrame frame() const { return m_frame; }

    [[nodiscard]] const QList<CampusBuilding> &buildings() const { return m_data.buildings; }
    [[nodiscard]] const QList<CampusLevel> &levels() const { return m_data.levels; }
    [[nodiscard]] const QList<CampusRoom> &rooms() const { return m_data.rooms; }
    [[nodiscard]] const QList<CampusDoor> &doors() const { return m_data.doors; }
    [[nodiscard]] const QList<CampusShaft> &shafts() const { return m_data.shafts; }
    [[nodiscard]] const QList<CampusEntrance> &entrances() const { return m_data.entrances; }
    [[nodiscard]] const QList<CampusBeacon> &beacons() const { return m_data.beacons; }
    [[nodiscard]] const QList<CampusPoi> &pois() const { return m_data.pois; }
    [[nodiscard]] const QList<CampusNode> &nodes() const { return m_data.nodes; }
    [[nodiscard]] const QList<CampusEdge> &edges() const { return m_data.edges; }

    // Lookups by id; nullptr when absent. Pointers stay valid for the model's lifetime.
    [[nodiscard]] const CampusBuilding *building(const QString &code) const;
    [[nodiscard]] const CampusLevel *level(const QString &id) const;
    [[nodiscard]] const CampusRoom *room(const QString &id) const;
    [[nodiscard]] const CampusShaft *shaft(const QString &id) const;
    [[nodiscard]] const CampusNode *node(qint64 id) const;
    /// Index of the node in nodes(), -1 when absent.
    [[nodiscard]] qsizetype nodeIndex(qint64 id) const;

    // Groupings, in list order.
    [[nodiscard]] QList<const CampusLevel *> levelsOf(const QString &buildingCode) const; // bottom to top
    [[nodiscard]] QList<const CampusRoom *> roomsOn(const QString &levelId) const;
    [[nodiscard]] QList<const CampusShaft *> shaftsOf(const QString &buildingCode) const;
    [[nodiscard]] QList<const CampusBeacon *> beaconsOf(const QString &buildingCode) const;
    [[nodiscard]] QList<const CampusPoi *> poisOn(const QString &levelId) const;
    [[nodiscard]] const CampusDoor *doorOf(const QString &roomId) const;

    /// Rooms a place search lists: every room except corridors and stairs/lift units.
    [[nodiscard]] static bool isSearchable(const CampusRoom &room);
    static constexpr qsizetype kMaxGridPointsPerRoom = 100'000;
    /// Documents a place search over this campus can hold: buildings, searchable rooms
    /// (canteens count once as rooms) and named points of interest.
    [[nodiscard]] qsizetype searchableCount() const;

    /// Grid of candidate points on every level of a building: inside every room, corridor and
    /// unit, `spacingM` apart, at least `marginM` from the walls (rooms narrower than two margins
    /// get their centre). Deterministic order: levels bottom to top, rooms in list order, rows
    /// south to north, west to east. Empty for a spacing below 0.1 m or an unknown building. A
    /// room whose lattice would hold more than kMaxGridPointsPerRoom points (a 316 m square at
    /// 1 m; only a broken footprint is that large) gets its centre only.
    [[nodiscard]] QList<CampusGridPoint> gridPoints(
        const QString &buildingCode, double spacingM, double marginM = 0.5) const;

    /// campus.json (format in campusjson.h). Same model, same bytes.
    [[nodiscard]] QByteArray toJson() const;
    /// Reads campus.json back; nothing and a reason in `error` when the bytes are not a coherent
    /// campus. Never crashes on bad input.
    [[nodiscard]] static std::optional<CampusModel> fromJson(
        const QByteArray &bytes, QString *error = nullptr);
    /// fromJson over a file.
    [[nodiscard]] static std::optional<CampusModel> load(const QString &path, QString *error = nullptr);

private:
    CampusData m_data;
    CampusFrame m_frame;
    QHash<QString, qsizetype> m_buildingIndex;
    QHash<QString, qsizetype> m_levelIndex;
    QHash<QString, qsizetype> m_roomIndex;
    QHash<QString, qsizetype> m_shaftIndex;
    QHash<QString, qsizetype> m_doorByRoom;
    QHash<qint64, qsizetype> m_nodeIndex;
    // Groupings in list order, so per-level reads stay cheap on benchmark-sized campuses.
    QHash<QString, QList<qsizetype>> m_roomsByLevel;
    QHash<QString, QList<qsizetype>> m_poisByLevel;
    QHash<QString, QList<qsizetype>> m_beaconsByBuilding;
    QHash<QString, QList<qsizetype>> m_shaftsByBuilding;
};

} // namespace qvn::campus
