// SPDX-License-Identifier: MIT
// What every writer may rely on: the model's structural invariants, over several seeds.
#include "campustestutil.h"
#include "tools/campusgen/campusgenerator.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qvn::campus;
using qvn::NavLonLat;

// Checks the structural rules of generated campuses: unique ids, ordered levels, and doors,
// shafts, beacons, entrances and floor plans that fit together. Most tests are a pair of slots:
// the _data slot fills the rows through addSeeds, and Qt Test then runs the test slot once per
// row, where model() generates the campus for that row's seed and scale. Each run builds its own
// model, so the tests share no state and need no order. The last two use one fixed campus instead.
class TestCampusInvariants : public QObject
{
    Q_OBJECT
private:
    // The column names and types have to match the QFETCH calls in model() and sampleSize(),
    // because Qt Test looks them up at run time. A row added here runs in every test that uses
    // these seeds.
    static void addSeeds()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("scale");
        QTest::newRow("seed 1") << quint64(1) << 1;
        QTest::newRow("seed 2") << quint64(2) << 1;
        QTest::newRow("seed 977") << quint64(977) << 1;
        QTest::newRow("scale 3") << quint64(11) << 3;
    }

    // QFETCH reads the row of the test that is running, so this helper works only when called from
    // a slot that has a _data partner.
    static CampusModel model()
    {
        QFETCH(quint64, seed);
        QFETCH(int, scale);
        return CampusGenerator::generate({ seed, scale });
    }

private slots:
    void sampleSize_data() { addSeeds(); }
    void sampleSize()
    {
        QFETCH(int, scale);
        const CampusModel m = model();
        // The problem comes back as text; an empty text means that none was found.
        QVERIFY(m.data().integrityProblem().isEmpty());
        // Scale 1 may have two or three buildings, while a larger scale must hit the number
        // exactly: scale 3 means 3 * 3 = 9.
        if (scale == 1)
            QVERIFY(m.buildings().size() >= 2 && m.buildings().size() <= 3);
        else
            QCOMPARE(m.buildings().size(), 3 * scale);
        // Static, so the pattern is built once for all rows. The anchors make it cover the whole
        // code: "HG" matches, "H1" and "ABCD" do not.
        static const QRegularExpression code(QStringLiteral("^[A-Z]{2,3}$"));
        for (const CampusBuilding &b : m.buildings()) {
            QVERIFY2(code.match(b.code).hasMatch(), qPrintable(b.code));
            if (scale == 1)
                QVERIFY(b.levelIds.size() >= 3 && b.levelIds.size() <= 5);
        }
        // One canteen with an id is enough; a canteen room without an id does not count.
        QVERIFY(std::any_of(m.rooms().cbegin(), m.rooms().cend(),
            [](const CampusRoom &r) { return r.kind == RoomKind::Canteen && !r.canteenId.isEmpty(); }));
    }

    // Levels: ids "<site>.<code>.<name>", slots 0.. bottom to top, one ground level, rising floors.
    void levelsAreOrdered_data() { addSeeds(); }
    void levelsAreOrdered()
    {
        const CampusModel m = model();
        for (const CampusBuilding &b : m.buildings()) {
            const auto levels = m.levelsOf(b.code);
            QCOMPARE(levels.size(), b.levelIds.size());
            int grounds = 0;
            for (qsizetype i = 0; i < levels.size(); ++i) {
                const CampusLevel &l = *levels[i];
                // For example prefix "QHV", building "HG" and level name "E" give "QHV.HG.E".
                QCOMPARE(l.id, m.info().sitePrefix + u'.' + b.code + u'.' + l.name);
                QCOMPARE(l.building, b.code);
                QCOMPARE(l.index, int(i));
                // Adds 1 for the level whose vertical order is 0, the ground level.
                grounds += l.verticalOrder == 0;
                if (i > 0) {
                    // Orders have no gaps, though they need not start at 0 as the index does: a
                    // building with one basement has orders -1, 0, 1 at indices 0, 1, 2.
                    QCOMPARE(l.verticalOrder, levels[i - 1]->verticalOrder + 1);
                    QVERIFY(l.elevationM > levels[i - 1]->elevationM);
                }
            }
            // As the orders rise by one, 0 can occur at most once; this fails for a building whose
            // levels all lie above or all below the ground.
            QCOMPARE(grounds, 1);
        }
    }

    // Every room and unit has a door on its corridor; the door joins the corridor's centre line
    // and the room's inside node; and everything is reachable from everywhere, step-free too.
    void roomsHaveReachableDoors_data() { addSeeds(); }
    void roomsHaveReachableDoors()
    {
        const CampusModel m = model();
        // Each edge is filed under both of its ends, so a node finds its edges whichever way they
        // were stored. The pointers are good only as long as the model's edge list stays in place.
        QHash<qint64, QList<const CampusEdge *>> edgesAt;
        for (const CampusEdge &e : m.edges()) {
            edgesAt[e.a].append(&e);
            edgesAt[e.b].append(&e);
        }
        // The end of the edge opposite to v. It expects v to be one of the two ends; for any other
        // node it would return e->a.
        auto other = [](const CampusEdge *e, qint64 v) { return e->a == v ? e->b : e->a; };
        for (const CampusRoom &r : m.rooms()) {
            if (r.kind == RoomKind::Corridor)
                continue;
            const CampusDoor *door = m.doorOf(r.id);
            QVERIFY2(door, qPrintable(r.id));
            QCOMPARE(door->levelId, r.levelId);
            // The corridor named by the door must exist, be a corridor and lie on the room's own
            // level, so a door cannot lead to another floor.
            const CampusRoom *corridor = m.room(door->corridorId);
            QVERIFY(corridor && corridor->kind == RoomKind::Corridor && corridor->levelId == r.levelId);
            // The door's edges come in no given order, so both connections are collected over the
            // whole loop and checked after it.
            bool toCorridor = false, toRoom = false;
            for (const CampusEdge *e : edgesAt.value(door->nodeId)) {
                const CampusNode *n = m.node(other(e, door->nodeId));
                toCorridor
                    |= n->role == NodeRole::Corridor && n->roomId == corridor->id && e->roomId.isEmpty();
                toRoom |= n->id == r.nodeId;
                // Only searchable rooms are held to this edge kind and room id; for the others it
                // is enough that the edge exists.
                if (n->id == r.nodeId && CampusModel::isSearchable(r)) {
                    QCOMPARE(e->kind, EdgeKind::RoomAccess);
                    QCOMPARE(e->roomId, r.id);
                }
            }
            QVERIFY2(toCorridor && toRoom, qPrintable(r.id));
            QVERIFY(test::insideRing(m, r.footprint, m.node(r.nodeId)->pos));
        }
        // Starting from one node is enough: reachable() follows edges both ways, so if node 0
        // reaches every node, any two nodes are joined through it.
        const auto all = test::reachable(m, 0);
        QVERIFY(std::all_of(all.cbegin(), all.cend(), [](bool b) { return b; }));
        // Without stairs and outside steps the remaining edges must still join every node, the
        // nodes of the stair units included.
        const auto stepFree = test::reachable(m, 0,
            [](const CampusEdge &e) { return e.kind != EdgeKind::Stairs && e.kind != EdgeKind::StepsOut; });
        QVERIFY(std::all_of(stepFree.cbegin(), stepFree.cend(), [](bool b) { return b; }));
    }

    // Every shaft serves every level of its building with one unit, joined level to level.
    void shaftsServeEveryLevel_data() { addSeeds(); }
    void shaftsServeEveryLevel()
    {
        const CampusModel m = model();
        // Node pairs joined by an edge of a shaft, smaller id first, so that the direction of the
        // edge does not matter: edges 7 to 3 and 3 to 7 are both stored as {3, 7}.
        QSet<QPair<qint64, qint64>> vertical;
        for (const CampusEdge &e : m.edges()) {
            if (!e.shaftId.isEmpty())
                vertical.insert({ std::min(e.a, e.b), std::max(e.a, e.b) });
        }
        for (const CampusBuilding &b : m.buildings()) {
            const auto shafts = m.shaftsOf(b.code);
            QVERIFY(std::any_of(
                shafts.cbegin(), shafts.cend(), [](auto *s) { return s->kind == ShaftKind::Lift; }));
            QVERIFY(std::any_of(
                shafts.cbegin(), shafts.cend(), [](auto *s) { return s->kind == ShaftKind::Stairs; }));
            for (const CampusShaft *s : shafts) {
                // The lists must agree in order too, since the loop below takes unit i to be on
                // level i.
                QCOMPARE(s->levelIds, b.levelIds);
                for (qsizetype i = 0; i < s->unitIds.size(); ++i) {
                    const CampusRoom *unit = m.room(s->unitIds[i]);
                    QVERIFY(unit);
                    QCOMPARE(unit->levelId, s->levelIds[i]);
                    QCOMPARE(unit->shaftId, s->id);
                    QCOMPARE(unit->kind, s->kind == ShaftKind::Lift ? RoomKind::Lift : RoomKind::Stairs);
                    // Neighbouring units need an edge of their own; one that skips a level does
                    // not count. The unit below was found to exist in the previous pass, so it can
                    // be dereferenced here.
                    if (i > 0) {
                        const qint64 lo = m.room(s->unitIds[i - 1])->nodeId, hi = unit->nodeId;
                        QVERIFY(vertical.contains({ std::min(lo, hi), std::max(lo, hi) }));
                    }
                }
            }
        }
    }

    void idsAreUnique_data() { addSeeds(); }
    void idsAreUnique()
    {
        const CampusModel m = model();
        // Three separate name spaces: ids are unique across buildings, levels, rooms, doors,
        // shafts, POIs and entrances together, while room codes and beacon keys are each compared
        // among themselves.
        QSet<QString> ids, codes, keys;
        // Records the id as well as testing it, so it may be called once per object; a second call
        // for the same one returns false.
        auto fresh = [&ids](const QString &id) {
            if (ids.contains(id))
                return false;
            ids.insert(id);
            return true;
        };
        for (const auto &b : m.buildings())
            QVERIFY2(fresh(b.code), qPrintable(b.code));
        for (const auto &l : m.levels())
            QVERIFY2(fresh(l.id), qPrintable(l.id));
        for (const auto &r : m.rooms()) {
            QVERIFY2(fresh(r.id), qPrintable(r.id));
            // Rooms without a code are left out, or the second of them would count as a duplicate.
            if (!r.code.isEmpty()) {
                QVERIFY2(!codes.contains(r.code), qPrintable(r.code));
                codes.insert(r.code);
            }
        }
        for (const auto &d : m.doors())
            QVERIFY2(fresh(d.id), qPrintable(d.id));
        for (const auto &s : m.shafts())
            QVERIFY2(fresh(s.id), qPrintable(s.id));
        for (const auto &p : m.pois())
            QVERIFY2(fresh(p.id), qPrintable(p.id));
        for (const auto &e : m.entrances())
            QVERIFY2(fresh(e.id), qPrintable(e.id));
        for (const auto &b : m.beacons()) {
            QVERIFY2(!keys.contains(b.key()), qPrintable(b.key()));
            keys.insert(b.key());
        }
        // Node ids are numbers and have a set of their own. Zero and negative ids are refused even
        // when unique.
        QSet<qint64> nodeIds;
        for (const auto &n : m.nodes()) {
            QVERIFY(n.id > 0 && !nodeIds.contains(n.id));
            nodeIds.insert(n.id);
        }
    }

    // Beacons hang inside their building, inside their room, on their room's level.
    void beaconsInsideBuildings_data() { addSeeds(); }
    void beaconsInsideBuildings()
    {
        const CampusModel m = model();
        // Without this the loop below would pass on an empty list.
        QVERIFY(!m.beacons().isEmpty());
        for (const CampusBeacon &b : m.beacons()) {
            const CampusBuilding *building = m.building(b.building);
            const CampusRoom *room = m.room(b.roomId);
            // Must come before the lookups are dereferenced; a failing QVERIFY returns from the
            // test.
            QVERIFY(building && room);
            QCOMPARE(b.uuid, m.info().beaconUuid);
            QCOMPARE(room->levelId, b.levelId);
            QCOMPARE(m.level(b.levelId)->building, b.building);
            // insideRing may go either way on the boundary, so a beacon has to hang clear of the
            // walls to pass reliably.
            QVERIFY2(test::insideRing(m, building->footprint, b.pos), qPrintable(b.key()));
            QVERIFY2(test::insideRing(m, room->footprint, b.pos), qPrintable(b.key()));
        }
        // Asked for each building, because the checks above would not notice one that has no
        // beacons.
        for (const CampusBuilding &b : m.buildings())
            QVERIFY(!m.beaconsOf(b.code).isEmpty());
    }

    // Each building can be entered step-free; entrances link the ground level with "OUT".
    void entrancesLinkOutdoors_data() { addSeeds(); }
    void entrancesLinkOutdoors()
    {
        const CampusModel m = model();
        for (const CampusBuilding &b : m.buildings()) {
            int stepFree = 0;
            for (const CampusEntrance &e : m.entrances()) {
                if (e.building != b.code)
                    continue;
                stepFree += e.stepFree;
                // Vertical order 0 is the ground level, so an entrance on any other floor fails.
                QCOMPARE(m.level(e.levelId)->verticalOrder, 0);
                QCOMPARE(m.node(e.indoorNodeId)->levelId, e.levelId);
                QCOMPARE(m.node(e.outdoorNodeId)->levelId, QStringLiteral("OUT"));
            }
            // Also fails for a building with no entrances at all, as the count then stays 0.
            QVERIFY(stepFree >= 1);
        }
        // Covers every edge of the campus, not just those at entrances; two joined nodes must not
        // have a length of zero between them.
        for (const CampusEdge &e : m.edges())
            QVERIFY(e.lengthM > 0);
    }

    // Areas of a level never overlap and stay inside the building (never in its courtyard);
    // doors sit on the wall that the room shares with its corridor. Floor plans and the walkable grid rely on
    // this.
    void floorPlansAreSound_data() { addSeeds(); }
    void floorPlansAreSound()
    {
        const CampusModel m = model();
        const CampusFrame f = m.frame();
        // Starts inside out, so the first point sets all four sides and later points can only
        // widen it.
        struct Box
        {
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        };
        // Bounding box in the campus frame, in metres. It stands for the real shape only if the
        // ring is a rectangle parallel to the axes, which the area check below tests for rooms.
        auto box = [&](const CampusRing &ring) {
            Box b;
            for (const NavLonLat &p : ring) {
                const CampusXY q = f.toXY(p);
                b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y);
                b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
            }
            return b;
        };
        constexpr double tol = 0.02; // metres; positions are rounded to about 1 cm
        for (const CampusLevel &l : m.levels()) {
            const Box building = box(m.building(l.building)->footprint);
            const CampusRing &yard = m.building(l.building)->courtyard;
            const auto rooms = m.roomsOn(l.id);
            QList<Box> boxes;
            for (const CampusRoom *r : rooms) {
                // A closed rectangle: four corners with the first one repeated at the end.
                QCOMPARE(r->footprint.size(), 5);
                QCOMPARE(r->footprint.first(), r->footprint.last());
                const Box b = box(r->footprint);
                QVERIFY2(b.x0 >= building.x0 - tol && b.x1 <= building.x1 + tol && b.y0 >= building.y0 - tol
                        && b.y1 <= building.y1 + tol,
                    qPrintable(r->id));
                // A slanted or L-shaped footprint would have a bounding box larger than its area.
                // The leeway is 1 % plus 0.1 m², so 0.3 m² for a room of 20 m².
                QVERIFY(std::abs((b.x1 - b.x0) * (b.y1 - b.y0) - r->areaM2) < 0.01 * r->areaM2 + 0.1);
                if (!yard.isEmpty()) {
                    const Box y = box(yard);
                    // Length of the overlap along x, negative when the two lie apart. Spans 0 to 4
                    // and 3 to 9 give 4 - 3 = 1. Areas overlap only if both directions do, so one
                    // below the tolerance is enough to pass.
                    const double ox = std::min(b.x1, y.x1) - std::max(b.x0, y.x0);
                    const double oy = std::min(b.y1, y.y1) - std::max(b.y0, y.y0);
                    QVERIFY2(ox < tol || oy < tol, qPrintable(r->id));
                }
                // Compares with the earlier rooms only, so each pair is tested once. Rooms that
                // share a wall overlap by about 0 and pass.
                for (qsizetype i = 0; i < boxes.size(); ++i) {
                    const double ox = std::min(b.x1, boxes[i].x1) - std::max(b.x0, boxes[i].x0);
                    const double oy = std::min(b.y1, boxes[i].y1) - std::max(b.y0, boxes[i].y0);
                    QVERIFY2(ox < tol || oy < tol, qPrintable(r->id + u' ' + rooms[i]->id));
                }
                // Must stay above the corridor's continue: corridors take part in the overlap
                // test, and boxes[i] has to belong to rooms[i].
                boxes.append(b);
                if (r->kind == RoomKind::Corridor)
                    continue;
                const CampusDoor *door = m.doorOf(r->id);
                const Box c = box(m.room(door->corridorId)->footprint);
                const CampusXY d = f.toXY(door->pos);
                // The walls are named from the corridor's side. With a corridor from y = 10 to 12,
                // a room from 4 to 10 and a door at 10, the room's north edge, the door and the
                // corridor's south edge coincide.
                const bool onSouthWall = std::abs(d.y - c.y0) < tol && std::abs(b.y1 - c.y0) < tol;
                const bool onNorthWall = std::abs(d.y - c.y1) < tol && std::abs(b.y0 - c.y1) < tol;
                const bool onWestWall = std::abs(d.x - c.x0) < tol && std::abs(b.x1 - c.x0) < tol;
                const bool onEastWall = std::abs(d.x - c.x1) < tol && std::abs(b.x0 - c.x1) < tol;
                QVERIFY2(onSouthWall || onNorthWall || onWestWall || onEastWall, qPrintable(door->id));
                // North and south walls run east-west, hence a bearing of 90. The door must lie
                // strictly between the ends of both room and corridor, so it cannot sit on a
                // corner.
                if (onSouthWall || onNorthWall) {
                    QCOMPARE(door->wallBearingDeg, 90.0);
                    QVERIFY(d.x > b.x0 && d.x < b.x1 && d.x > c.x0 && d.x < c.x1);
                } else {
                    // QCOMPARE's tolerance for doubles is relative and leaves no room around zero,
                    // so the bearing must be exactly 0.
                    QCOMPARE(door->wallBearingDeg, 0.0);
                    QVERIFY(d.y > b.y0 && d.y < b.y1 && d.y > c.y0 && d.y < c.y1);
                }
            }
        }
    }

    void gridPointsLieInRooms()
    {
        const CampusModel m = CampusGenerator::generate({ 1, 1 });
        const QString code = m.buildings().first().code;
        const QList<CampusGridPoint> grid = m.gridPoints(code, 2.0);
        QVERIFY(grid.size() > 100);
        QSet<QString> levels;
        for (const CampusGridPoint &p : grid) {
            levels.insert(p.levelId);
            QVERIFY(test::insideRing(m, m.room(p.roomId)->footprint, p.pos));
        }
        // The set has one entry per level that got a point, so a level left without points makes
        // it too small.
        QCOMPARE(levels.size(), m.building(code)->levelIds.size());
        // A spacing of zero and an unknown building both give an empty list.
        QVERIFY(m.gridPoints(code, 0).isEmpty());
        QVERIFY(m.gridPoints(QStringLiteral("XX"), 2.0).isEmpty());
    }

    void frameRoundTrip()
    {
        const CampusModel m = CampusGenerator::generate({ 1, 1 });
        const CampusFrame f = m.frame();
        QCOMPARE(f.toXY(m.info().origin), (CampusXY { 0, 0 }));
        const NavLonLat p { m.info().origin.lon, m.info().origin.lat + 1 };
        // One degree of latitude is 110574 m in this frame.
        QCOMPARE(f.toXY(p).y, 110574.0);
        const NavLonLat q = f.toLonLat(f.toXY(m.beacons().first().pos));
        // In degrees; 1e-12 of latitude is about 0.0001 mm, so the way to metres and back may lose
        // no more than floating-point rounding.
        QVERIFY(std::abs(q.lon - m.beacons().first().pos.lon) < 1e-12);
        QVERIFY(std::abs(q.lat - m.beacons().first().pos.lat) < 1e-12);
    }
};

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestCampusInvariants)
#include "tst_campusinvariants.moc"
