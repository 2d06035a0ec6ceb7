// SPDX-License-Identifier: MIT
// Scene snapshots: a full scene survives a round trip exactly (same bytes, same values, alpha
// kept), and a snapshot that does not read names the field and leaves the scene untouched.
#include "map/mapscene.h"
#include "map/mapscenesnapshot.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;

namespace {

// Checks that a map scene written to JSON bytes reads back as the same scene, and that damaged
// bytes are refused with an error that names the field. One hand-built scene feeds nearly all the
// tests: it is written and read, compared with a saved file, applied to a live scene, or damaged
// in one place per row. Its values are therefore part of the expected results: changing one
// changes the bytes the saved file must match, and reordering units or markers shifts the indexes
// that the damaged rows use.
MapSceneState fullState()
{
    MapSceneState s;
    // Two rings of three points each, so the nesting is polygon, ring, point, coordinate. The long
    // longitude loses digits if numbers are written with too little precision.
    const NavPolygon room { { { 7.43861234567891, 46.9511 }, { 7.4387, 46.9511 }, { 7.4387, 46.95121 } },
        { { 7.43862, 46.95111 }, { 7.43863, 46.95111 }, { 7.43863, 46.95112 } } };
    // The units differ where a writer could lose something: the first has polygons, a label and a
    // half-transparent stroke (0x80), the second has no polygons, no label and a fill alpha of 4.
    s.units = { NavUnitShape { "u1", { room }, QColor(0xDC, 0xE8, 0xEE), QColor(0x33, 0x76, 0x91, 0x80),
                    "HG 101", "lecture", false },
        NavUnitShape { "u2", {}, QColor(1, 2, 3, 4), QColor(Qt::black), std::nullopt, "corridor", true } };
    s.unitsRevision = 7;
    // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3, and the latitude is the next double
    // beyond -33. Both come back changed if the text is rounded to fewer than 17 significant
    // digits.
    s.routeLines = { { { 7.1, 46.2 }, { 0.1 + 0.2, -33.000000000000007 } } };
    // The empty first line has to keep its place, or the second would come back at index 0.
    s.routeDimmedLines = { {}, { { -180, 90 } } };
    s.routeRevision = 9007199254740992; // 2^53, still exact
    // Kinds with optional parts appear with the part set and unset: a heading of 45.5 and none, a
    // direction of false and none. The order counts, as the damaged rows edit markers[0] (a Me
    // with a heading) and markers[2] (the Friend).
    s.markers = {
        { "me", NavMarker::Me { 45.5 }, { 7, 46 }, "Me" },
        { "me-2", NavMarker::Me { std::nullopt }, { 7, 46 }, "" },
        { "friend-42", NavMarker::Friend { "42" }, { 7.01, 46.01 }, "Ada" },
        { "canteen-1", NavMarker::Pin { "fork.knife" }, { 7.02, 46.02 }, "Mensa" },
        { "selected", NavMarker::Selected {}, { 7.03, 46.03 }, "HG 101" },
        { "route-end", NavMarker::RouteEnd {}, { 7.04, 46.04 }, "" },
        { "step-1", NavMarker::Footstep { false, 271.25 }, { 7.05, 46.05 }, "" },
        { "tr-1", NavMarker::Transition { true, false, "2" }, { 7.06, 46.06 }, "" },
        { "tr-2", NavMarker::Transition { false, std::nullopt, "" }, { 7.07, 46.07 }, "" },
        { "group-canteen-1", NavMarker::Group { 3, "fork.knife" }, { 7.08, 46.08 }, "Mensa, Bistro, Deli" },
    };
    s.markersRevision = 3;
    s.me = NavMe { { 7.4386, 46.9511 }, 358.0, 4.5, "QHV.HG.1", 786000000.125, true };
    s.guiding = true;
    // The UUIDs are written out rather than generated, because the bytes have to be the same on
    // each run to match the saved file.
    s.follow = NavFollow { 12.5, 18.25, 0.3, QUuid("7d444840-9dc0-11d1-b245-5ffdce74fad2"), {} };
    s.camera = NavCameraCommand { QUuid("1f0e1c2a-3b4d-4e5f-8a9b-0c1d2e3f4a5b"), { 7.5, 47 }, 16.5, false,
        QList<NavLonLat> { { 7, 46 }, { 8, 47 } }, std::nullopt, 0.25 };
    s.floorStack = { { "QHV.HG.0", "Ground", 0, 3.2, false }, { "QHV.HG.1", "First", 11, 14.84, true } };
    s.floorStackFootprint = { { 7, 46 }, { 7.1, 46 }, { 7.1, 46.1 } };
    s.floorStackSlabColor = QColor(0xDF, 0xE2, 0xE5, 0x99);
    s.floorStackGlowColor = QColor(0x33, 0x76, 0x91);
    s.floorStackBottomInset = 240.5;
    s.floorStackTarget = { room, NavPolygon {} };
    s.floorStackRevision = 2;
    // The second shape has no name and nothing but empty or zero values, so absence itself has to
    // survive the trip.
    s.buildingShapes
        = { NavBuildingShape { "HG", "Main Building", { room }, { 7.4, 46.9 }, { 7.41, 46.91 }, 1234.5 },
              NavBuildingShape { "NW", std::nullopt, {}, {}, {}, 0 } };
    s.buildingShapesRevision = 4;
    s.buildingsMode = NavBuildingsMode::outlineOnly;
    s.marauder = true;
    s.dark = true;
    s.visibleCenter = { 7.44, 46.95 };
    s.visibleZoom = 17.5;
    return s;
}

// Parses the snapshot, changes one top-level key and prints it again. An Undefined value means
// that the key is removed, which is how the "missing field" row is made. Nested fields need the
// edit helper in the data function below.
QByteArray withField(const QByteArray &snapshot, const QString &key, const QJsonValue &value)
{
    QJsonObject root = QJsonDocument::fromJson(snapshot).object();
    if (value.isUndefined())
        root.remove(key);
    else
        root.insert(key, value);
    return QJsonDocument(root).toJson();
}

} // namespace

class TestMapSceneSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void roundTripIsExact()
    {
        const MapSceneState state = fullState();
        const QByteArray bytes = MapSceneSnapshot::write(state);
        QString error;
        const auto read = MapSceneSnapshot::read(bytes, &error);
        // Stops the test with the reader's own message when nothing was read, so the dereferences
        // below are reached only with a value.
        QVERIFY2(read, qPrintable(error));
        // Equal bytes alone would miss a field that both the writer and the reader leave out, as
        // it would be absent from both texts. The value comparisons below cover that for the
        // fields they name.
        QCOMPARE(MapSceneSnapshot::write(*read), bytes);

        // Values, not only text: the awkward doubles, alpha, optionals and kinds come back equal.
        QCOMPARE(read->routeLines, state.routeLines);
        QCOMPARE(read->routeDimmedLines, state.routeDimmedLines);
        QCOMPARE(read->routeRevision, state.routeRevision);
        QCOMPARE(read->markers, state.markers);
        QCOMPARE(read->me, state.me);
        QCOMPARE(read->follow, state.follow);
        QCOMPARE(read->camera, state.camera);
        QCOMPARE(read->floorStack, state.floorStack);
        QCOMPARE(read->floorStackTarget, state.floorStackTarget);
        // Compared as rgba so that the alpha of 0x99 counts along with the three colours.
        QCOMPARE(read->floorStackSlabColor.rgba(), state.floorStackSlabColor.rgba());
        // The size comes first because the next lines index into the list.
        QCOMPARE(read->units.size(), 2);
        QCOMPARE(read->units[0].polygons, state.units[0].polygons);
        QCOMPARE(read->units[0].stroke.alpha(), 0x80);
        // An empty optional is not equal to one holding an empty string, so a label read back as
        // "" would fail here.
        QCOMPARE(read->units[1].label, std::optional<QString>());
        QCOMPARE(read->units[1].ghost, true);
        QCOMPARE(read->buildingShapes[0].areaM2, 1234.5);
        QCOMPARE(read->buildingShapes[1].name, std::optional<QString>());
        QCOMPARE(read->buildingsMode, NavBuildingsMode::outlineOnly);
        QCOMPARE(read->visibleCenter, state.visibleCenter);
    }

    // Saved snapshots stay readable and are written again byte for byte.
    void theFileFormatStays()
    {
        // The path is built from QVN_SOURCE_DIR. Without that variable it starts at /map/tests,
        // and the open below fails unless a file happens to be there.
        QFile file(
            qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/map/tests/data/scene-snapshot.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        // Pins the writer to the saved bytes. The steps after it pin the reader to the same file,
        // so a change made to both sides at once still shows up.
        QCOMPARE(MapSceneSnapshot::write(fullState()), saved);
        QString error;
        const auto read = MapSceneSnapshot::read(saved, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->markers, fullState().markers);
        QCOMPARE(read->camera, fullState().camera);
        QCOMPARE(MapSceneSnapshot::write(*read), saved);
    }

    void aSceneTakesTheSnapshot()
    {
        MapScene scene(NavLonLat { 7, 46 });
        scene.applyState(fullState());
        const QByteArray bytes = MapSceneSnapshot::write(scene.state());
        MapScene copy(NavLonLat { 0, 0 });
        // The spy has to be connected before applyState, since it counts only the signals sent
        // after it was made.
        QSignalSpy units(&copy, &MapScene::unitsChanged);
        copy.applyState(*MapSceneSnapshot::read(bytes));
        QCOMPARE(MapSceneSnapshot::write(copy.state()), bytes);
        QCOMPARE(units.count(), 1);
        // The 7 comes from unitsRevision in fullState(). The cast gives both sides of QCOMPARE the
        // same type.
        QCOMPARE(copy.unitsRevision(), qint64(7)); // taken as given, not raised
    }

    // Qt Test calls this function first and then runs badSnapshotsNameTheField once for each row.
    void badSnapshotsNameTheField_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray good = MapSceneSnapshot::write(fullState());
        QJsonObject root = QJsonDocument::fromJson(good).object();
        // Hands a copy of the parsed scene to the change, so each row holds exactly one fault and
        // the rows do not affect one another.
        const auto edit = [&](auto change) {
            QJsonObject copy = root;
            change(copy);
            return QJsonDocument(copy).toJson();
        };

        QTest::newRow("not JSON") << QByteArray("{\"units\": [") << "not JSON";
        QTest::newRow("an array") << QByteArray("[]") << "not a JSON object";
        QTest::newRow("missing field")
            << withField(good, "guiding", QJsonValue::Undefined) << "guiding: missing";
        QTest::newRow("wrong version") << withField(good, "version", 2) << "version: expected 1";
        QTest::newRow("revision not an integer")
            << withField(good, "unitsRevision", 1.5) << "unitsRevision: expected an integer";
        // 1e300 is a whole number as a double but far outside the range of a 64-bit integer, so a
        // test for a missing fraction is not enough to refuse it.
        QTest::newRow("revision too large")
            << withField(good, "routeRevision", 1e300) << "routeRevision: expected an integer";
        QTest::newRow("colour without hash")
            << withField(good, "floorStackSlabColor", "8E8E93FF") << "floorStackSlabColor: expected a colour";
        // Some number parsers accept a leading plus sign, so this row needs a check of the
        // characters and not just a successful conversion.
        QTest::newRow("colour with sign")
            << withField(good, "floorStackGlowColor", "#+8E8E93") << "floorStackGlowColor: expected a colour";
        QTest::newRow("unknown mode")
            << withField(good, "buildingsMode", "some") << "buildingsMode: expected full";
        QTest::newRow("point of three") << withField(good, "visibleCenter", QJsonArray { 1, 2, 3 })
                                        << "visibleCenter: expected [lon, lat]";
        // Qt's JSON containers hand out copies. Each level is taken out, changed and put back from
        // the inside outwards; leaving out one of the assignments would lose the edit.
        QTest::newRow("marker heading text") << edit([](QJsonObject &o) {
            QJsonArray markers = o["markers"].toArray();
            QJsonObject first = markers[0].toObject();
            QJsonObject kind = first["kind"].toObject();
            kind["heading"] = "north";
            first["kind"] = kind;
            markers[0] = first;
            o["markers"] = markers;
        }) << "markers[0].kind.heading: expected a number or null";
        QTest::newRow("unknown marker kind") << edit([](QJsonObject &o) {
            QJsonArray markers = o["markers"].toArray();
            QJsonObject m = markers[2].toObject();
            m["kind"] = QJsonObject { { "type", "ghost" } };
            markers[2] = m;
            o["markers"] = markers;
        }) << "markers[2].kind.type: expected one of";
        QTest::newRow("deep polygon point") << edit([](QJsonObject &o) {
            QJsonArray units = o["units"].toArray();
            QJsonObject u = units[0].toObject();
            QJsonArray polygons = u["polygons"].toArray();
            QJsonArray rings = polygons[0].toArray();
            QJsonArray ring = rings[1].toArray();
            // Turns one latitude into text. The expected path follows the nesting: unit 0, polygon
            // 0, ring 1, point 2, coordinate 1.
            ring[2] = QJsonArray { 7.0, "46" };
            rings[1] = ring;
            polygons[0] = rings;
            u["polygons"] = polygons;
            units[0] = u;
            o["units"] = units;
        }) << "units[0].polygons[0][1][2][1]: expected a number";
        QTest::newRow("bad uuid") << edit([](QJsonObject &o) {
            QJsonObject follow = o["follow"].toObject();
            follow["recenterId"] = "not-a-uuid";
            o["follow"] = follow;
        }) << "follow.recenterId: expected a UUID";
        QTest::newRow("missing nested field") << edit([](QJsonObject &o) {
            QJsonObject me = o["me"].toObject();
            me.remove("stale");
            o["me"] = me;
        }) << "me.stale: missing";
    }
    void badSnapshotsNameTheField()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!MapSceneSnapshot::read(bytes, &got));
        // The expected text may be just a part of the message: "buildingsMode: expected full" also
        // matches when more allowed values follow.
        QVERIFY2(got.startsWith(error) || got.contains(error), qPrintable(got));
    }

    void nonFiniteNumbersDoNotComeBack()
    {
        // All other fields keep their defaults. The error is compared whole, so those defaults
        // have to be readable for the infinity to be what stops the read.
        MapSceneState state;
        // JSON has no notation for infinity. Writing still returns bytes, and it is the reader
        // that refuses them.
        state.floorStackBottomInset = std::numeric_limits<double>::infinity();
        QString error;
        QVERIFY(!MapSceneSnapshot::read(MapSceneSnapshot::write(state), &error));
        QCOMPARE(error, QStringLiteral("floorStackBottomInset: expected a number"));
    }
};

// Colours, UUIDs and JSON need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestMapSceneSnapshot)
#include "tst_mapscenesnapshot.moc"
