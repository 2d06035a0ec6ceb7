// SPDX-License-Identifier: MIT
#include "tools/campusgen/campusmodel.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qvn::campus {
namespace {

// Walks the list once and returns the first key that turns up a second time: keys A, B, B, A give
// B. Empty text means that no repeat was found, which is how the callers read it.
template <typename T, typename Key> QString firstDuplicate(const QList<T> &items, Key key)
{
    QSet<QString> seen;
    seen.reserve(items.size());
    for (const T &item : items) {
        const QString k = key(item);
        if (seen.contains(k))
            return k;
        seen.insert(k);
    }
    return {};
}

} // namespace

// Returns the first problem found as text, or empty text when every check passes. Duplicate ids
// are looked for first, because the id sets built afterwards would silently merge them. Then each
// kind of record has its references looked up in those sets, so a new kind of reference needs its
// set filled before the loop that uses it.
QString CampusData::integrityProblem() const
{
    auto dup = [](const QString &what, const QString &id) {
        return QStringLiteral("duplicate %1 %2").arg(what, id);
    };
    if (QString d = firstDuplicate(buildings, [](const CampusBuilding &b) { return b.code; }); !d.isEmpty())
        return dup(QStringLiteral("building"), d);
    if (QString d = firstDuplicate(levels, [](const CampusLevel &l) { return l.id; }); !d.isEmpty())
        return dup(QStringLiteral("level"), d);
    if (QString d = firstDuplicate(rooms, [](const CampusRoom &r) { return r.id; }); !d.isEmpty())
        return dup(QStringLiteral("room"), d);
    if (QString d = firstDuplicate(doors, [](const CampusDoor &r) { return r.id; }); !d.isEmpty())
        return dup(QStringLiteral("door"), d);
    if (QString d = firstDuplicate(shafts, [](const CampusShaft &s) { return s.id; }); !d.isEmpty())
        return dup(QStringLiteral("shaft"), d);
    if (QString d = firstDuplicate(entrances, [](const CampusEntrance &e) { return e.id; }); !d.isEmpty())
        return dup(QStringLiteral("entrance"), d);
    if (QString d = firstDuplicate(pois, [](const CampusPoi &p) { return p.id; }); !d.isEmpty())
        return dup(QStringLiteral("poi"), d);
    // Beacons are compared by their computed key, where the other lists use a stored id or code.
    if (QString d = firstDuplicate(beacons, [](const CampusBeacon &b) { return b.key(); }); !d.isEmpty())
        return dup(QStringLiteral("beacon"), d);

    // These sets must be complete before the node loop below, which already looks up levels and
    // rooms.
    QSet<QString> buildingCodes, levelIds, roomIds, shaftIds;
    for (const auto &b : buildings)
        buildingCodes.insert(b.code);
    for (const auto &l : levels)
        levelIds.insert(l.id);
    for (const auto &r : rooms)
        roomIds.insert(r.id);
    for (const auto &s : shafts)
        shaftIds.insert(s.id);
    QSet<qint64> nodeIds;
    nodeIds.reserve(nodes.size());
    for (const auto &n : nodes) {
        // Ids must be positive because 0 stands for "no node" in a room's nodeId. Duplicates are
        // caught here, while the set is being filled, so nodes need no separate pass.
        if (n.id <= 0 || nodeIds.contains(n.id))
            return QStringLiteral("bad or duplicate node id %1").arg(n.id);
        nodeIds.insert(n.id);
        // "OUT" is the one level id a node may carry without a matching entry in the levels list.
        // Rooms, entrances and beacons get no such exemption.
        if (n.levelId != QLatin1StringView("OUT") && !levelIds.contains(n.levelId))
            return QStringLiteral("node %1 on unknown level %2").arg(n.id).arg(n.levelId);
        if (!n.roomId.isEmpty() && !roomIds.contains(n.roomId))
            return QStringLiteral("node %1 in unknown room %2").arg(n.id).arg(n.roomId);
    }
    // Gives empty text for a known id and the finished message otherwise. The loops below can
    // therefore chain lookups on p.isEmpty() and keep the first failure.
    auto known = [&](const QSet<QString> &set, const QString &id, const QString &what) -> QString {
        return set.contains(id) ? QString() : QStringLiteral("unknown %1 %2").arg(what, id);
    };
    auto knownNode = [&](qint64 id) -> QString {
        return nodeIds.contains(id) ? QString() : QStringLiteral("unknown node %1").arg(id);
    };
    for (const auto &b : buildings) {
        for (const auto &l : b.levelIds) {
            if (QString p = known(levelIds, l, QStringLiteral("level")); !p.isEmpty())
                return p;
        }
    }
    for (const auto &l : levels) {
        if (QString p = known(buildingCodes, l.building, QStringLiteral("building")); !p.isEmpty())
            return p;
    }
    // A room must name a known level, while its shaft and node are optional: empty text and 0 skip
    // those lookups.
    for (const auto &r : rooms) {
        QString p = known(levelIds, r.levelId, QStringLiteral("level"));
        if (p.isEmpty() && !r.shaftId.isEmpty())
            p = known(shaftIds, r.shaftId, QStringLiteral("shaft"));
        if (p.isEmpty() && r.nodeId != 0)
            p = knownNode(r.nodeId);
        if (!p.isEmpty())
            return p;
    }
    // Corridors are rooms too, so both sides of a door are looked up among the room ids. The node
    // is required here: 0 is never in nodeIds and is reported as unknown.
    for (const auto &d : doors) {
        QString p = known(roomIds, d.roomId, QStringLiteral("room"));
        if (p.isEmpty())
            p = known(roomIds, d.corridorId, QStringLiteral("room"));
        if (p.isEmpty())
            p = knownNode(d.nodeId);
        if (!p.isEmpty())
            return p;
    }
    for (const auto &s : shafts) {
        // A shaft needs as many units as levels, and each unit is the id of a room. Three levels
        // with two units is reported before the units are looked up.
        if (s.levelIds.size() != s.unitIds.size())
            return QStringLiteral("shaft %1 has %2 levels and %3 units")
                .arg(s.id)
                .arg(s.levelIds.size())
                .arg(s.unitIds.size());
        for (const auto &u : s.unitIds) {
            if (QString p = known(roomIds, u, QStringLiteral("room")); !p.isEmpty())
                return p;
        }
    }
    // An entrance needs both an indoor and an outdoor node, so 0 for either one is refused.
    for (const auto &e : entrances) {
        QString p = known(levelIds, e.levelId, QStringLiteral("level"));
        if (p.isEmpty())
            p = knownNode(e.indoorNodeId);
        if (p.isEmpty())
            p = knownNode(e.outdoorNodeId);
        if (!p.isEmpty())
            return p;
    }
    for (const auto &b : beacons) {
        // Major and minor must each fit an unsigned 16-bit number, 0 to 65535.
        if (b.major < 0 || b.major > 65535 || b.minor < 0 || b.minor > 65535)
            return QStringLiteral("beacon %1 out of range").arg(b.key());
        QString p = known(levelIds, b.levelId, QStringLiteral("level"));
        if (p.isEmpty())
            p = known(roomIds, b.roomId, QStringLiteral("room"));
        if (!p.isEmpty())
            return p;
    }
    for (const auto &e : edges) {
        QString p = knownNode(e.a);
        if (p.isEmpty())
            p = knownNode(e.b);
        if (p.isEmpty() && !e.roomId.isEmpty())
            p = known(roomIds, e.roomId, QStringLiteral("room"));
        if (p.isEmpty() && !e.shaftId.isEmpty())
            p = known(shaftIds, e.shaftId, QStringLiteral("shaft"));
        // The condition is written as a negation so that NaN, which fails every comparison, is
        // refused along with negative and infinite lengths. A length of 0 is accepted.
        if (p.isEmpty() && !(e.lengthM >= 0 && std::isfinite(e.lengthM)))
            p = QStringLiteral("edge %1-%2 has a bad length").arg(e.a).arg(e.b);
        if (!p.isEmpty())
            return p;
    }
    return {};
}

// The frame takes its origin from m_data, since the parameter has already been moved from. Members
// are initialised in declaration order, so m_data has to be declared before m_frame. The indexes
// built here hold list positions, not pointers; reordering or removing list entries later would
// make them point at the wrong records.
CampusModel::CampusModel(CampusData data)
    : m_data(std::move(data))
    , m_frame(m_data.info.origin)
{
    for (qsizetype i = 0; i < m_data.buildings.size(); ++i)
        m_buildingIndex.insert(m_data.buildings[i].code, i);
    for (qsizetype i = 0; i < m_data.levels.size(); ++i)
        m_levelIndex.insert(m_data.levels[i].id, i);
    m_roomIndex.reserve(m_data.rooms.size());
    for (qsizetype i = 0; i < m_data.rooms.size(); ++i)
        m_roomIndex.insert(m_data.rooms[i].id, i);
    for (qsizetype i = 0; i < m_data.shafts.size(); ++i)
        m_shaftIndex.insert(m_data.shafts[i].id, i);
    m_doorByRoom.reserve(m_data.doors.size());
    // Only the roomId side is indexed, not corridorId. If several doors share a room, doorOf finds
    // the last one listed.
    for (qsizetype i = 0; i < m_data.doors.size(); ++i)
        m_doorByRoom.insert(m_data.doors[i].roomId, i);
    m_nodeIndex.reserve(m_data.nodes.size());
    for (qsizetype i = 0; i < m_data.nodes.size(); ++i)
        m_nodeIndex.insert(m_data.nodes[i].id, i);
    // Positions are appended in ascending order, so the per-level and per-building queries return
    // records in the order of the data lists.
    for (qsizetype i = 0; i < m_data.rooms.size(); ++i)
        m_roomsByLevel[m_data.rooms[i].levelId].append(i);
    for (qsizetype i = 0; i < m_data.pois.size(); ++i)
        m_poisByLevel[m_data.pois[i].levelId].append(i);
    for (qsizetype i = 0; i < m_data.beacons.size(); ++i)
        m_beaconsByBuilding[m_data.beacons[i].building].append(i);
    for (qsizetype i = 0; i < m_data.shafts.size(); ++i)
        m_shaftsByBuilding[m_data.shafts[i].building].append(i);
}

// The pointer refers to an element of the model's own list, so it must not outlive the model. An
// unknown code gives null; the lookups below work the same way.
const CampusBuilding *CampusModel::building(const QString &code) const
{
    const auto it = m_buildingIndex.constFind(code);
    return it == m_buildingIndex.cend() ? nullptr : &m_data.buildings[*it];
}

const CampusLevel *CampusModel::level(const QString &id) const
{
    const auto it = m_levelIndex.constFind(id);
    return it == m_levelIndex.cend() ? nullptr : &m_data.levels[*it];
}

const CampusRoom *CampusModel::room(const QString &id) const
{
    const auto it = m_roomIndex.constFind(id);
    return it == m_roomIndex.cend() ? nullptr : &m_data.rooms[*it];
}

const CampusShaft *CampusModel::shaft(const QString &id) const
{
    const auto it = m_shaftIndex.constFind(id);
    return it == m_shaftIndex.cend() ? nullptr : &m_data.shafts[*it];
}

const CampusNode *CampusModel::node(qint64 id) const
{
    const qsizetype i = nodeIndex(id);
    return i < 0 ? nullptr : &m_data.nodes[i];
}

// Returns the position in the nodes list, or -1 for an unknown id. Position 0 is a valid result,
// so test for a negative value.
qsizetype CampusModel::nodeIndex(qint64 id) const
{
    return m_nodeIndex.value(id, -1);
}

const CampusDoor *CampusModel::doorOf(const QString &roomId) const
{
    const auto it = m_doorByRoom.constFind(roomId);
    return it == m_doorByRoom.cend() ? nullptr : &m_data.doors[*it];
}

// Follows the order of the building's own levelIds and skips ids that have no level. An unknown
// building gives an empty list.
QList<const CampusLevel *> CampusModel::levelsOf(const QString &buildingCode) const
{
    QList<const CampusLevel *> out;
    if (const CampusBuilding *b = building(buildingCode)) {
        for (const QString &id : b->levelIds) {
            if (const CampusLevel *l = level(id))
                out.append(l);
        }
    }
    return out;
}

namespace {

// Takes items by reference because the returned pointers must refer to the model's list, not to a
// temporary copy. The indices are used unchecked and must be valid positions in that same list.
template <typename T> QList<const T *> pick(const QList<T> &items, const QList<qsizetype> &indices)
{
    QList<const T *> out;
    out.reserve(indices.size());
    for (qsizetype i : indices)
        out.append(&items[i]);
    return out;
}

} // namespace

// An unknown level yields an empty index list and so an empty result, as in the three queries that
// follow.
QList<const CampusRoom *> CampusModel::roomsOn(const QString &levelId) const
{
    return pick(m_data.rooms, m_roomsByLevel.value(levelId));
}

QList<const CampusShaft *> CampusModel::shaftsOf(const QString &buildingCode) const
{
    return pick(m_data.shafts, m_shaftsByBuilding.value(buildingCode));
}

QList<const CampusBeacon *> CampusModel::beaconsOf(const QString &buildingCode) const
{
    return pick(m_data.beacons, m_beaconsByBuilding.value(buildingCode));
}

QList<const CampusPoi *> CampusModel::poisOn(const QString &levelId) const
{
    return pick(m_data.pois, m_poisByLevel.value(levelId));
}

// Corridors, stairs and lifts are stored as rooms but are not counted as things to search for.
bool CampusModel::isSearchable(const CampusRoom &room)
{
    return room.kind != RoomKind::Corridor && room.kind != RoomKind::Stairs && room.kind != RoomKind::Lift;
}

// Adds all buildings, the searchable rooms and the POIs that have a name. With 2 buildings, 10
// rooms of which 3 are corridors, and 5 POIs of which 1 is unnamed, the result is 2 + 7 + 4 = 13.
qsizetype CampusModel::searchableCount() const
{
    qsizetype n = m_data.buildings.size();
    n += std::count_if(m_data.rooms.cbegin(), m_data.rooms.cend(), isSearchable);
    n += std::count_if(
        m_data.pois.cbegin(), m_data.pois.cend(), [](const CampusPoi &p) { return !p.name.isEmpty(); });
    return n;
}

// Lays a square lattice over each room of the building, level by level, keeping marginM away from
// the walls. A NaN spacing fails the >= test and gives an empty list, as an unknown building does.
QList<CampusGridPoint> CampusModel::gridPoints(
    const QString &buildingCode, double spacingM, double marginM) const
{
    QList<CampusGridPoint> out;
    // A finer lattice than 10 cm is a mistake, and would only exhaust memory.
    if (!(spacingM >= 0.1) || !std::isfinite(spacingM) || !std::isfinite(marginM))
        return out;
    for (const CampusLevel *lvl : levelsOf(buildingCode)) {
        for (const CampusRoom *r : roomsOn(lvl->id)) {
            // A room without a footprint gets no point at all, not even its centre.
            if (r->footprint.isEmpty())
                continue;
            // Rooms are axis-aligned rectangles in the campus frame: walk their bounding box.
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            // The corners are converted to the campus frame so that spacing and margin can be
            // applied in metres.
            for (const NavLonLat &p : r->footprint) {
                const CampusXY q = m_frame.toXY(p);
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
            }
            x0 += marginM, y0 += marginM, x1 -= marginM, y1 -= marginM;
            // The margins have crossed: a room 2 m wide with a 1.2 m margin runs from 1.2 to 0.8.
            // Exactly equal bounds pass and give a single line of points.
            if (x0 > x1 || y0 > y1) {
                out.append({ lvl->id, r->id, r->center });
                continue;
            }
            // A footprint no room has (a corner thousands of kilometres off) would ask for
            // billions of points: such a room gets its centre, as a room too narrow does.
            const double columns = std::floor((x1 - x0) / spacingM);
            const double rows = std::floor((y1 - y0) / spacingM);
            // The counts stay in double until this test has passed, because converting an
            // oversized value to int is undefined. The negated form also catches NaN. One is added
            // to each count because columns and rows are gaps between points.
            if (!((columns + 1) * (rows + 1) <= double(kMaxGridPointsPerRoom))) {
                out.append({ lvl->id, r->id, r->center });
                continue;
            }
            // Centre the lattice in the room so that narrow rooms still get a middle row.
            const int nx = int(columns);
            const int ny = int(rows);
            // Half of the leftover width goes on each side. For 5 m at 2 m spacing, nx is 2 and 1
            // m is left over, so the points lie at 0.5, 2.5 and 4.5 m from x0.
            const double ox = x0 + ((x1 - x0) - nx * spacingM) / 2;
            const double oy = y0 + ((y1 - y0) - ny * spacingM) / 2;
            // Both loops include their upper bound, so even zero gaps produce one point.
            for (int j = 0; j <= ny; ++j) {
                for (int i = 0; i <= nx; ++i)
                    out.append(
                        { lvl->id, r->id, m_frame.toLonLat({ ox + i * spacingM, oy + j * spacingM }) });
            }
        }
    }
    return out;
}

// Reads the whole file and leaves parsing to fromJson, which gets the same error pointer. Here
// error may be null, in which case an unreadable file is reported only by the empty result.
std::optional<CampusModel> CampusModel::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

} // namespace qvn::campus
