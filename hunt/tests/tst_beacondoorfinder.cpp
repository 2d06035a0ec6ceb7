// SPDX-License-Identifier: MIT
// Named doors of a floor: a plate's door, the wall or centre standing in, which doors belong
// to a room, the doors near a position, loading a level once, broken coordinates, and the
// sample campus's ground floor, and a load still waiting when the finder goes.
#include "core/waitfortask.h"
#include "hunt/beacondoorfinder.h"
#include "hunt/tests/huntfloorfixture.h"
#include "platform/clock/manualclock.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <limits>

using namespace qvn;
using namespace qvn::testing;

namespace {

struct Room
{
    QString code;
    double x0, y0, x1, y1;
    QString type = QStringLiteral("office");
};

QJsonObject roomFeature(const Room &room)
{
    QJsonObject properties { { QStringLiteral("id"), room.code }, { QStringLiteral("type_key"), room.type } };
    if (!room.code.isEmpty())
        properties.insert(QStringLiteral("code"), room.code);
    const NavRing ring { huntAt(room.x0, room.y0), huntAt(room.x1, room.y0), huntAt(room.x1, room.y1),
        huntAt(room.x0, room.y1), huntAt(room.x0, room.y0) };
    return geoJSONPolygonFeature({ NavPolygon { ring } }, properties);
}

// A 0.9 m doorway along x centred on (x, y).
QJsonObject doorFeature(const QString &id, double x, double y)
{
    return geoJSONLineFeature({ huntAt(x - 0.45, y), huntAt(x + 0.45, y) },
        { { QStringLiteral("id"), id }, { QStringLiteral("kind"), QStringLiteral("door") } });
}

// A floor written as a floor file and read back as the app reads one.
QList<NavFeature> floorOf(const QList<QJsonObject> &features)
{
    return NavFeature::parseCollection(geoJSONFeatureCollectionData(features));
}

double metresBetween(const NavLonLat &a, const NavLonLat &b)
{
    const auto [ax, ay] = kHuntFrame.toXY(a.lon, a.lat);
    const auto [bx, by] = kHuntFrame.toXY(b.lon, b.lat);
    return std::hypot(ax - bx, ay - by);
}

// A floor an hour away on `clock`, unless the wait is cancelled first.
QCoro::Task<QList<NavFeature>> slowFloor(Clock &clock, CancelToken cancel)
{
    const bool waited = co_await sleep(clock, 3600, std::move(cancel));
    co_return waited ? floorOf({ doorFeature("d", 2, 0) }) : QList<NavFeature> {};
}

// Awaits the finder's load of level "A", then writes its answer; touches nothing else after.
QCoro::Task<> loadInto(BeaconDoorFinder &finder, std::optional<bool> *answer)
{
    *answer = co_await finder.load(QStringLiteral("A"));
}

} // namespace

class TestBeaconDoorFinder : public QObject
{
    Q_OBJECT

private slots:
    // A room 10 × 6 m at the origin with its south wall on y = 0.
    void plateFindsItsRoomsDoor_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QList<QJsonObject>>("doors");
        QTest::addColumn<NavLonLat>("near"); // (0, 0): none
        QTest::addColumn<QString>("room"); // empty: no target
        QTest::addColumn<NavLonLat>("point"); // (0, 0): the room's centre
        QTest::addColumn<double>("distance"); // negative: none

        const NavLonLat south = huntAt(2, -3);
        const QList<QJsonObject> two { doorFeature("far", 6, 0), doorFeature("near", 2, 0) };
        QTest::newRow("bracketed remark")
            << "E 41 (Lab)" << two << NavLonLat {} << "E 41" << huntAt(6, 0) << -1.0;
        QTest::newRow("other spelling") << "e-41" << two << south << "E 41" << huntAt(2, 0) << 3.0;
        QTest::newRow("3 m and 5 m") << "E 41"
                                     << QList<QJsonObject> { doorFeature("a", 6, 0), doorFeature("b", 2, 0) }
                                     << south << "E 41" << huntAt(2, 0) << 3.0;
        // Two one-point doors mirrored about the position's longitude, so their distances are
        // equal to the last bit: the first in the file wins.
        const NavLonLat below = huntAt(0, -3);
        const NavLonLat east { below.lon + std::ldexp(1.0, -17), kHuntFrame.originLat };
        const NavLonLat west { below.lon - std::ldexp(1.0, -17), kHuntFrame.originLat };
        const auto pointDoor = [](const char *id, const NavLonLat &p) {
            return geoJSONLineFeature(
                { p }, { { QStringLiteral("id"), id }, { QStringLiteral("kind"), "door" } });
        };
        QTest::newRow("equal distances: the first in the file")
            << "E 41" << QList<QJsonObject> { pointDoor("east", east), pointDoor("west", west) } << below
            << "E 41" << east << metresBetween(below, east);
        QTest::newRow("no doors: wall point")
            << "E 41" << QList<QJsonObject> {} << huntAt(2, -4) << "E 41" << huntAt(2, 0) << 4.0;
        QTest::newRow("no doors, no position: centre")
            << "E 41" << QList<QJsonObject> {} << NavLonLat {} << "E 41" << NavLonLat {} << -1.0;
        QTest::newRow("unknown room") << "E 42" << two << south << "" << NavLonLat {} << -1.0;
        QTest::newRow("nothing before the bracket") << "(E 41)" << two << south << "" << NavLonLat {} << -1.0;
    }
    void plateFindsItsRoomsDoor()
    {
        QFETCH(QString, plate);
        QFETCH(QList<QJsonObject>, doors);
        QFETCH(NavLonLat, near);
        QFETCH(QString, room);
        QFETCH(NavLonLat, point);
        QFETCH(double, distance);
        QList<QJsonObject> features { roomFeature({ "E 40", -20, 0, -10, 6 }),
            roomFeature({ "E 41", 0, 0, 10, 6 }) };
        features += doors;
        BeaconDoorFinder finder({});
        finder.setFeatures(kHuntLevel, floorOf(features));
        const auto found = finder.target(plate, near == NavLonLat {} ? std::nullopt : std::optional(near));
        if (room.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->room, room);
        if (point == NavLonLat {}) // the room's centre stands in
            QVERIFY(metresBetween(found->point, huntAt(5, 3)) < 0.3);
        else
            QVERIFY2(metresBetween(found->point, point) < 1e-6, qPrintable(found->id()));
        QCOMPARE(found->distanceM.has_value(), distance >= 0);
        if (distance >= 0)
            QVERIFY2(std::abs(*found->distanceM - distance) < 1e-6,
                qPrintable(QString::number(*found->distanceM)));
    }

    // A door 1 m beyond the outline's box is never measured against the walls.
    void doorsBelongWithinReach_data()
    {
        QTest::addColumn<double>("offset"); // metres south of the south wall
        QTest::addColumn<bool>("belongs");
        QTest::newRow("on the wall") << 0.0 << true;
        QTest::newRow("0.79 m") << 0.79 << true;
        QTest::newRow("0.8 m") << 0.8 << false;
        QTest::newRow("inside, 0.5 m") << -0.5 << true;
        QTest::newRow("mid-room") << -3.0 << false;
        QTest::newRow("1 m off the box") << 1.0 << false;
    }
    void doorsBelongWithinReach()
    {
        QFETCH(double, offset);
        QFETCH(bool, belongs);
        BeaconDoorFinder finder({});
        finder.setFeatures(
            kHuntLevel, floorOf({ roomFeature({ "E 41", 0, 0, 10, 6 }), doorFeature("d", 5, -offset) }));
        QCOMPARE(finder.doorMids().size(), 1);
        QCOMPARE(finder.doors(finder.features().first()).size(), belongs ? 1 : 0);
    }

    void nearbyDoorsOnePerRoomNearestFirst_data()
    {
        QTest::addColumn<QList<QJsonObject>>("features");
        QTest::addColumn<QStringList>("expected"); // "room ~metres"
        QTest::addColumn<int>("limit");
        // The position is the origin; rooms lie east along y = 0 with doors on their west walls.
        const auto roomAt = [](const char *code, double x, const char *type = "office") {
            return roomFeature({ code, x, -2, x + 4, 2, type });
        };
        QTest::newRow("30.0 m listed, 30.1 m not") << QList<QJsonObject> { roomAt("A", 30),
            doorFeature("a", 30, 0), roomFeature({ "B", -2, 30.1, 2, 34.1 }), doorFeature("b", 0, 30.1) }
                                                   << QStringList { "A 30" } << 10;
        QTest::newRow("nearest first, one per room")
            << QList<QJsonObject> { roomAt("A", 8), doorFeature("a1", 8, 0), doorFeature("a2", 8, 1.5),
                   doorFeature("a3", 8, -1.5), roomAt("B", 3), doorFeature("b", 3, 0) }
            << QStringList { "B 3", "A 8" } << 10;
        QTest::newRow("limit") << QList<QJsonObject> { roomAt("A", 8), doorFeature("a", 8, 0), roomAt("B", 3),
            doorFeature("b", 3, 0) }
                               << QStringList { "B 3" } << 1;
        QTest::newRow("corridors and rooms without code never") << QList<QJsonObject> {
            roomAt("C", 3, "corridor"), doorFeature("c", 3, 0), roomAt("", 10), doorFeature("x", 10, 0)
        } << QStringList {} << 10;
        // A long room whose centre lies 45 m away, its west door 20 m away.
        QTest::newRow("centre 45 m away")
            << QList<QJsonObject> { roomFeature({ "L", 20, -2, 70, 2 }), doorFeature("l", 20, 0) }
            << QStringList {} << 10;
        QTest::newRow("centre 44 m away")
            << QList<QJsonObject> { roomFeature({ "L", 20, -2, 68, 2 }), doorFeature("l", 20, 0) }
            << QStringList { "L 20" } << 10;
    }
    void nearbyDoorsOnePerRoomNearestFirst()
    {
        QFETCH(QList<QJsonObject>, features);
        QFETCH(QStringList, expected);
        QFETCH(int, limit);
        BeaconDoorFinder finder({});
        finder.setFeatures(kHuntLevel, floorOf(features));
        const NavLonLat p = huntAt(0, 0);
        QStringList got;
        for (const BeaconDoorTarget &door : finder.nearbyDoors(p.lon, p.lat, 30, limit))
            got.append(door.room + u' ' + QString::number(std::round(*door.distanceM * 10) / 10));
        QCOMPARE(got, expected);
    }

    // Coordinates that give no finite metres leave their door or room out, never a NaN in a sort.
    void brokenCoordinatesAreSkipped()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double huge = std::numeric_limits<double>::max();
        NavFeature brokenDoor;
        brokenDoor.kind = NavFeature::Kind::line;
        brokenDoor.lineKind = QStringLiteral("door");
        brokenDoor.line = { { nan, 0 }, { huge, huge } };
        NavFeature brokenRoom;
        brokenRoom.code = QStringLiteral("X");
        brokenRoom.polygons = { NavPolygon { NavRing { huntAt(3, 0), { huge, -huge }, huntAt(3, 2) } } };
        QList<NavFeature> features = floorOf({ roomFeature({ "A", 5, -2, 9, 2 }), doorFeature("a", 5, 0),
            roomFeature({ "B", 3, -2, 4, 2 }), doorFeature("b", 3, 0) });
        features.insert(1, brokenDoor);
        features.insert(0, brokenRoom);
        BeaconDoorFinder finder({});
        finder.setFeatures(kHuntLevel, features);
        QCOMPARE(finder.doorMids().size(), 2);
        const NavLonLat p = huntAt(0, 0);
        QStringList rooms;
        for (const BeaconDoorTarget &door : finder.nearbyDoors(p.lon, p.lat, 30, 10))
            rooms.append(door.room);
        QCOMPARE(rooms, (QStringList { "B", "A" }));
        QVERIFY(finder.nearbyDoors(nan, p.lat, 30, 10).isEmpty());
        QVERIFY(!finder.target(QStringLiteral("X"), p));
        const auto a = finder.target(QStringLiteral("A"), NavLonLat { nan, nan });
        QVERIFY(a && !a->distanceM); // a position that is not one counts as none
    }

    void loadsALevelOnceItHasFeatures()
    {
        QHash<QString, int> asked;
        QHash<QString, QList<NavFeature>> floors;
        floors.insert(
            QStringLiteral("A"), floorOf({ roomFeature({ "E 41", 0, 0, 10, 6 }), doorFeature("d", 2, 0) }));
        BeaconDoorFinder finder([&](const QString &level, CancelToken) {
            ++asked[level];
            return readyFeatures(floors.value(level));
        });
        QVERIFY(!finder.target(QStringLiteral("E 41")));
        waitForTask(finder.load(QStringLiteral("A")));
        waitForTask(finder.load(QStringLiteral("A")));
        QCOMPARE(asked.value(QStringLiteral("A")), 1);
        QCOMPARE(finder.levelId(), QStringLiteral("A"));
        QVERIFY(finder.target(QStringLiteral("E 41")));

        waitForTask(finder.load(QStringLiteral("B"))); // a level that gives nothing
        waitForTask(finder.load(QStringLiteral("B")));
        QCOMPARE(asked.value(QStringLiteral("B")), 2);
        QCOMPARE(finder.levelId(), QStringLiteral("B"));
        QVERIFY(!finder.target(QStringLiteral("E 41")));
    }

    // A floor that has not come when the finder goes: the waiting load ends there and then,
    // answering false, and leaves nothing waiting on the clock.
    void aWaitingLoadEndsWithTheFinder()
    {
        ManualClock clock;
        auto finder = std::make_unique<BeaconDoorFinder>(
            [&clock](const QString &, CancelToken cancel) { return slowFloor(clock, std::move(cancel)); });
        std::optional<bool> answer;
        detach(loadInto(*finder, &answer), "test load");
        clock.advance(60);
        QVERIFY(!answer);
        QCOMPARE(clock.pending(), 1);
        finder.reset();
        QCOMPARE(answer, std::optional<bool>(false));
        QCOMPARE(clock.pending(), 0);

        // A floor that comes in time is loaded, and says so.
        BeaconDoorFinder kept(
            [&clock](const QString &, CancelToken cancel) { return slowFloor(clock, std::move(cancel)); });
        answer.reset();
        detach(loadInto(kept, &answer), "test load");
        clock.advance(3600);
        QCOMPARE(answer, std::optional<bool>(true));
        QCOMPARE(kept.levelId(), QStringLiteral("A"));
        QVERIFY(!kept.features().isEmpty());
    }

    // The sample ground floor: every named room's plate finds one of its own door lines, and
    // standing at that door lists the room first.
    void sampleFloorNamesItsDoors()
    {
        QFile file(qEnvironmentVariable("QVN_BUILD_DIR")
            + QStringLiteral("/campus/venue/buildings/HG/QHV.HG.E.geojson"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        BeaconDoorFinder finder({});
        finder.setFeatures(kHuntLevel, NavFeature::parseCollection(file.readAll()));
        QVERIFY(!finder.doorMids().isEmpty());
        int rooms = 0;
        for (const NavFeature &unit : finder.features()) {
            if (unit.kind != NavFeature::Kind::unit || !unit.code || unit.typeKey == u"corridor")
                continue;
            const QList<BeaconDoorFinder::DoorMid> doors = finder.doors(unit);
            QVERIFY2(!doors.isEmpty(), qPrintable(*unit.code));
            const auto found = finder.target(*unit.code + QStringLiteral(" (Lab)"));
            QVERIFY(found);
            QCOMPARE(found->room, *unit.code);
            QCOMPARE(found->point, doors.first().lonLat);
            const QList<BeaconDoorTarget> near
                = finder.nearbyDoors(found->point.lon, found->point.lat, 30, 10);
            QVERIFY(!near.isEmpty() && near.size() <= 10);
            QVERIFY(std::any_of(near.cbegin(), near.cend(),
                [&](const BeaconDoorTarget &d) { return d.room == *unit.code && *d.distanceM < 1e-6; }));
            ++rooms;
        }
        QVERIFY(rooms > 3);
    }
};

QTEST_GUILESS_MAIN(TestBeaconDoorFinder)
#include "tst_beacondoorfinder.moc"
