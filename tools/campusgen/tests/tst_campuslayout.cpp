// SPDX-License-Identifier: MIT
// The sample campus looks like one: buildings of believable size standing apart, the main
// building's corridors closed round its courtyard, and a base map that draws the buildings
// filled, lawns between them, footpaths to every entrance that keep out of the buildings, and
// named streets.
#include "campustestutil.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::campus;
using qvn::NavLonLat;

namespace {

struct Box
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    [[nodiscard]] double width() const { return x1 - x0; }
    [[nodiscard]] double height() const { return y1 - y0; }
};

Box boxOf(const CampusModel &m, const CampusRing &ring)
{
    Box b;
    for (const NavLonLat &p : ring) {
        const CampusXY q = m.frame().toXY(p);
        b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

} // namespace

class TestCampusLayout : public QObject
{
    Q_OBJECT
private:
    static void addSeeds()
    {
        QTest::addColumn<quint64>("seed");
        QTest::newRow("seed 1") << quint64(1);
        QTest::newRow("seed 2") << quint64(2);
        QTest::newRow("seed 977") << quint64(977);
    }

private slots:
    // The main building is about 100 × 60 m, the others 30–80 m long; none is a sliver.
    void footprintsHaveBelievableSizes_data() { addSeeds(); }
    void footprintsHaveBelievableSizes()
    {
        QFETCH(quint64, seed);
        const CampusModel m = CampusGenerator::generate({ seed, 1 });
        for (const CampusBuilding &b : m.buildings()) {
            const Box box = boxOf(m, b.footprint);
            const QString size
                = QStringLiteral("%1: %2 × %3 m").arg(b.code).arg(box.width()).arg(box.height());
            if (b.code == u"HG") {
                QVERIFY2(box.width() >= 90 && box.width() <= 110, qPrintable(size));
                QVERIFY2(box.height() >= 50 && box.height() <= 70, qPrintable(size));
                QVERIFY(!b.courtyard.isEmpty());
            } else {
                const double longSide = std::max(box.width(), box.height());
                QVERIFY2(longSide >= 30 && longSide <= 80, qPrintable(size));
                QVERIFY2(std::min(box.width(), box.height()) >= 15, qPrintable(size));
            }
        }
    }

    // Buildings stand apart, with room for a path and a strip of lawn between any two.
    void buildingsStandApart_data() { addSeeds(); }
    void buildingsStandApart()
    {
        QFETCH(quint64, seed);
        const CampusModel m = CampusGenerator::generate({ seed, 1 });
        const auto &buildings = m.buildings();
        for (qsizetype i = 0; i < buildings.size(); ++i) {
            for (qsizetype j = i + 1; j < buildings.size(); ++j) {
                const Box a = boxOf(m, buildings[i].footprint), b = boxOf(m, buildings[j].footprint);
                const double gapX = std::max(a.x0, b.x0) - std::min(a.x1, b.x1);
                const double gapY = std::max(a.y0, b.y0) - std::min(a.y1, b.y1);
                QVERIFY2(std::max(gapX, gapY) >= 15,
                    qPrintable(buildings[i].code + u' ' + buildings[j].code + u' '
                        + QString::number(std::max(gapX, gapY))));
            }
        }
    }

    // A floor offers a few study rooms, as a real building does, not one in every few doors;
    // the campus still has study places to find.
    void studyRoomsAreAFewPerFloor_data() { addSeeds(); }
    void studyRoomsAreAFewPerFloor()
    {
        QFETCH(quint64, seed);
        const CampusModel m = CampusGenerator::generate({ seed, 1 });
        QHash<QString, int> perLevel;
        for (const CampusRoom &r : m.rooms())
            if (r.kind == RoomKind::Study)
                ++perLevel[r.levelId];
        QVERIFY(!perLevel.isEmpty());
        for (auto it = perLevel.cbegin(); it != perLevel.cend(); ++it)
            QVERIFY2(it.value() <= 4, qPrintable(it.key() + u' ' + QString::number(it.value())));
    }

    // Every study room, lecture hall, canteen and library has a beacon of its own, in the wings
    // round a courtyard as in the rest of a building: on the far side of the room from its door,
    // where someone sitting there is heard apart from the corridor.
    void largeRoomsHaveTheirOwnBeacon_data() { addSeeds(); }
    void largeRoomsHaveTheirOwnBeacon()
    {
        QFETCH(quint64, seed);
        const CampusModel m = CampusGenerator::generate({ seed, 1 });
        QHash<QString, const CampusBeacon *> beaconIn;
        for (const CampusBeacon &b : m.beacons())
            beaconIn.insert(b.roomId, &b);
        int studyRooms = 0;
        for (const CampusRoom &r : m.rooms()) {
            if (r.kind != RoomKind::Study && r.kind != RoomKind::Lecture && r.kind != RoomKind::Canteen
                && r.kind != RoomKind::Library)
                continue;
            studyRooms += r.kind == RoomKind::Study;
            const CampusBeacon *beacon = beaconIn.value(r.id);
            QVERIFY2(beacon, qPrintable(r.code + QStringLiteral(": no beacon")));
            const CampusDoor *door = m.doorOf(r.id);
            QVERIFY(door);
            QVERIFY2(m.frame().distanceM(beacon->pos, door->pos) > m.frame().distanceM(r.center, door->pos),
                qPrintable(r.code + QStringLiteral(": beacon on the door's side")));
        }
        QVERIFY(studyRooms > 0);
    }

    // The main building's ground-floor corridors form a ring: every corridor area of the level
    // is reached from the first without its own wing's corridor, i.e. round the courtyard.
    void courtyardCorridorsFormARing()
    {
        const CampusModel m = CampusGenerator::generate({ 1, 1 });
        const QString wing = QStringLiteral("QHV.HG.E.C");
        QSet<QString> corridors;
        for (const CampusRoom *r : m.roomsOn(QStringLiteral("QHV.HG.E")))
            if (r->kind == RoomKind::Corridor)
                corridors.insert(r->id);
        QVERIFY(corridors.size() >= 4);
        // Leave out the wing's own corridor nodes: the rest of the ring must still hang together.
        const auto offWing
            = [&](const CampusEdge &e) { return m.node(e.a)->roomId != wing && m.node(e.b)->roomId != wing; };
        qsizetype start = -1;
        for (qsizetype i = 0; i < m.nodes().size(); ++i) {
            if (m.nodes()[i].roomId == QStringLiteral("QHV.HG.E.C2")) {
                start = i;
                break;
            }
        }
        QVERIFY(start >= 0);
        const QList<bool> seen = test::reachable(m, start, offWing);
        QSet<QString> reached;
        for (qsizetype i = 0; i < seen.size(); ++i)
            if (seen[i])
                reached.insert(m.nodes()[i].roomId);
        corridors.remove(wing);
        for (const QString &id : std::as_const(corridors))
            QVERIFY2(reached.contains(id), qPrintable(id));
    }

    // What the base map draws of the campus: every campus building as a filled building, a lawn,
    // a footpath reaching every entrance and none running through a building, and named streets.
    void baseMapDrawsTheCampus()
    {
        const CampusModel m = CampusGenerator::generate({ 1, 1 });
        QTemporaryDir dir;
        QString error;
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("basemap"));
        QVERIFY(writer);
        QVERIFY2(writer->write(m, dir.path(), &error), qPrintable(error));
        QFile file(dir.filePath(QStringLiteral("basemap/planet.geojson")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray features = QJsonDocument::fromJson(file.readAll())["features"].toArray();

        QList<NavLonLat> buildingCorners, pathEnds;
        QList<QList<NavLonLat>> paths;
        QSet<QString> streetNames;
        int parks = 0;
        for (const QJsonValue &v : features) {
            const QJsonObject props = v["properties"].toObject();
            const QString layer = props["layer"].toString();
            const QJsonArray coordinates = v["geometry"]["coordinates"].toArray();
            const auto point = [](const QJsonValue &p) {
                const QJsonArray a = p.toArray();
                return NavLonLat { a.at(0).toDouble(), a.at(1).toDouble() };
            };
            if (layer == u"building") {
                for (const QJsonValue &p : coordinates.first().toArray())
                    buildingCorners.append(point(p));
            } else if (layer == u"park") {
                ++parks;
            } else if (layer == u"transportation" && props["class"].toString() == u"path") {
                paths.emplaceBack();
                for (const QJsonValue &p : coordinates) {
                    pathEnds.append(point(p));
                    paths.last().append(point(p));
                }
            } else if (layer == u"transportation_name") {
                streetNames.insert(props["name"].toString());
            }
        }
        const auto near = [&](const QList<NavLonLat> &points, NavLonLat at, double metres) {
            return std::any_of(points.cbegin(), points.cend(),
                [&](const NavLonLat &p) { return m.frame().distanceM(p, at) < metres; });
        };
        for (const CampusBuilding &b : m.buildings()) {
            for (const NavLonLat &corner : b.footprint)
                QVERIFY2(near(buildingCorners, corner, 0.05), qPrintable(b.code));
        }
        for (const CampusEntrance &e : m.entrances())
            QVERIFY2(near(pathEnds, m.node(e.outdoorNodeId)->pos, 0.05), qPrintable(e.id));
        // Inside a building is inside its footprint (30 cm in from the walls, where an entrance
        // link ends) and outside its courtyard.
        const auto inBuilding = [&](const CampusBuilding &b, CampusXY q) {
            const auto inside = [&](const CampusRing &ring, double inset) {
                const Box box = boxOf(m, ring);
                return q.x > box.x0 + inset && q.x < box.x1 - inset && q.y > box.y0 + inset
                    && q.y < box.y1 - inset;
            };
            return inside(b.footprint, 0.3) && !(b.courtyard.size() >= 4 && inside(b.courtyard, -0.3));
        };
        for (const QList<NavLonLat> &path : std::as_const(paths)) {
            for (qsizetype i = 1; i < path.size(); ++i) {
                const CampusXY p = m.frame().toXY(path[i - 1]), q = m.frame().toXY(path[i]);
                const int steps = int(std::ceil(std::hypot(q.x - p.x, q.y - p.y) / 0.25));
                for (int k = 0; k <= steps; ++k) {
                    const double t = steps == 0 ? 0 : double(k) / steps;
                    const CampusXY at { p.x + t * (q.x - p.x), p.y + t * (q.y - p.y) };
                    for (const CampusBuilding &b : m.buildings())
                        QVERIFY2(!inBuilding(b, at),
                            qPrintable(QStringLiteral("a footpath runs through %1 at (%2, %3) m")
                                           .arg(b.code)
                                           .arg(at.x, 0, 'f', 1)
                                           .arg(at.y, 0, 'f', 1)));
                }
            }
        }
        QVERIFY(parks >= 2); // the courtyard and a lawn
        QVERIFY(streetNames.size() >= 4);
    }
};

QTEST_GUILESS_MAIN(TestCampusLayout)
#include "tst_campuslayout.moc"
