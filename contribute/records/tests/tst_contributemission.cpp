// SPDX-License-Identifier: MIT
// Walk (mission) decoding from the server's several shapes.
#include "contribute/records/contributemission.h"
#include "contribute/records/tests/cjsonfixture.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Feeds missions in many JSON shapes through the decoder and checks the walk that comes out: what
// is refused, how the route is gathered, how checkpoint fields are resolved and which texts are
// derived. Fixtures are parsed and decoded in one step, and a fixture that is not JSON stops the
// program, so an empty result means that the decoder refused valid JSON. Points and rooms are
// flattened into one string, so a single comparison covers values, order and count.
std::optional<ContributeMission> mission(const QByteArray &text)
{
    return ContributeMission::fromJson(parsedFixture(text));
}

QString show(const std::vector<RoutePoint> &points)
{
    QStringList parts;
    for (const RoutePoint &p : points)
        parts.append(QStringLiteral("(%1,%2)").arg(p.x).arg(p.y));
    return parts.join(u' ');
}

// An identity joins the room name and its distance with "@"; the expected texts show -1.0 where
// the fixture gives no distance.
QString show(const std::vector<RoomRef> &rooms)
{
    QStringList parts;
    for (const RoomRef &room : rooms)
        parts.append(room.identity());
    return parts.join(u' ');
}

} // namespace

class TestContributeMission : public QObject
{
    Q_OBJECT
private slots:
    void rejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each checkpoint has one defect: no y, no x, or an x that is not numeric. All three are
        // dropped, and a mission left without checkpoints is refused.
        QTest::newRow("no x or y") << QByteArray(
            R"({"id": "m", "checkpoints": [{"x": 1}, {"y": 2}, {"x": "a", "y": 1}]})");
        // A lone object is not taken as a list of one, even though it would be a valid checkpoint.
        QTest::newRow("checkpoints object") << QByteArray(R"({"id": "m", "checkpoints": {"x": 1, "y": 2}})");
        QTest::newRow("no checkpoints") << QByteArray(R"({"id": "m"})");
        // The checkpoint is valid here, so the missing identifier alone causes the refusal.
        QTest::newRow("no id") << QByteArray(
            R"({"id": null, "mission_id": null, "checkpoints": [{"x": 1, "y": 2}]})");
        QTest::newRow("array") << QByteArray(R"([{"id": "m"}])");
        // A boolean is not read as 1, so this checkpoint has no usable x.
        QTest::newRow("checkpoint bool x")
            << QByteArray(R"({"id": "m", "checkpoints": [{"x": true, "y": 2}]})");
    }
    void rejected()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!mission(json));
    }

    void identifiersAndNumbers()
    {
        // Covers lenient reading in one fixture: a numeric id becomes text, the bare 7 is skipped
        // because it is not an object, and the text "1.5" counts as a coordinate.
        const auto numbered = mission(R"({"id": 42, "checkpoints": [7, {"x": "1.5", "y": 2}]})");
        QVERIFY(numbered);
        QCOMPARE(numbered->id, QStringLiteral("42"));
        QCOMPARE(numbered->checkpoints.size(), size_t(1));
        QCOMPARE(numbered->checkpoints[0].i, 1);
        QCOMPARE(numbered->checkpoints[0].label, QStringLiteral("Checkpoint 1"));
        QCOMPARE(numbered->checkpoints[0].x, 1.5);
        QCOMPARE(mission(R"({"id": null, "mission_id": "m9", "checkpoints": [{"x": 0, "y": 0}]})")->id,
            QStringLiteral("m9"));
    }

    void oneCheckpointGetsARoute()
    {
        const auto walk = mission(R"({"id": "m", "checkpoints": [{"x": 3, "y": 4}]})");
        // A single checkpoint cannot form a line, so a second point is added one metre north:
        // (3,4) leads to (3,5).
        QCOMPARE(show(walk->route.points()), QStringLiteral("(3,4) (3,5)"));
        QCOMPARE(walk->checkpointS, std::vector<double> { 0 });
        // Neither the mission nor its checkpoint names a level, which leaves "auto".
        QCOMPARE(walk->levelId, QStringLiteral("auto"));
        // A route of one point is too short to use, so the line through the checkpoints replaces
        // it and (9,9) disappears. The checkpoints then lie at 0 and 5 metres.
        const auto onePoint = mission(R"({"id": "m", "route": [[9, 9]],
            "checkpoints": [{"x": 0, "y": 0}, {"x": 0, "y": 5}]})");
        QCOMPARE(show(onePoint->route.points()), QStringLiteral("(0,0) (0,5)"));
        QCOMPARE(onePoint->checkpointS, (std::vector<double> { 0, 5 }));
    }

    void routeShapes_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QString>("levelId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pairs") << QByteArray(R"([[0, 0], ["4", 0], [4, 3]])") << "c.HG.1"
                               << "(0,0) (4,0) (4,3)";
        QTest::newRow("objects") << QByteArray(R"([{"x": 0, "y": 0}, {"x": 4, "y": "0"}, {"x": 4, "y": 3}])")
                                 << "c.HG.1"
                                 << "(0,0) (4,0) (4,3)";
        QTest::newRow("pts object") << QByteArray(R"({"pts": [[0, 0], [4, 0], [4, 3]]})") << "c.HG.1"
                                    << "(0,0) (4,0) (4,3)";
        // The legs are joined in order, and a leg with a single point still adds it: two points
        // and one give three.
        QTest::newRow("legs with points")
            << QByteArray(R"({"legs": [{"points": [[0, 0], [4, 0]]}, {"points": [[4, 3]]}]})") << "c.HG.1"
            << "(0,0) (4,0) (4,3)";
        // With level B wanted, the leg on A is left out, so the route does not mix the plans of
        // two floors.
        QTest::newRow("legs of B on B") << QByteArray(R"([{"level_id": "A", "pts": [[0, 0], [1, 0]]},
            {"level_id": "B", "pts": [[5, 5], [6, 5]]}])")
                                        << "B"
                                        << "(5,5) (6,5)";
        // No leg lies on C, and keeping every leg is preferred to an empty route.
        QTest::newRow("legs on C: all") << QByteArray(R"([{"level_id": "A", "pts": [[0, 0], [1, 0]]},
            {"level_id": "B", "pts": [[5, 5], [6, 5]]}])")
                                        << "C"
                                        << "(0,0) (1,0) (5,5) (6,5)";
        // Legs may sit one layer deeper, and "level" works like "level_id" when they are filtered.
        QTest::newRow("nested legs") << QByteArray(R"([{"legs": [{"level": "B", "pts": [[1, 1], [2, 1]]},
            {"level": "A", "pts": [[9, 9]]}]}])")
                                     << "B"
                                     << "(1,1) (2,1)";
    }
    void routeShapes()
    {
        QFETCH(QByteArray, route);
        QFETCH(QString, levelId);
        QFETCH(QString, expected);
        // The second checkpoint is far away on purpose: a fallback to the line through the
        // checkpoints would show (0,0) (100,100), which no row expects.
        const auto walk = mission(R"({"id": "m", "level_id": ")" + levelId.toUtf8() + R"(", "route": )"
            + route + R"(, "checkpoints": [{"x": 0, "y": 0}, {"x": 100, "y": 100}]})");
        QVERIFY(walk);
        QCOMPARE(show(walk->route.points()), expected);
    }

    void levelFallsBackToAllLegsOnAuto()
    {
        // The legs stand at the top level instead of under "route". Without a level to filter by,
        // both contribute, although they name different ones.
        const auto walk = mission(R"({"id": "m", "legs": [{"level_id": "A", "pts": [[0, 0], [1, 0]]},
            {"level_id": "B", "level_name": "Bee", "pts": [[1, 2]]}], "checkpoints": [{"x": 0, "y": 0}]})");
        QCOMPARE(walk->levelId, QStringLiteral("auto"));
        QCOMPARE(show(walk->route.points()), QStringLiteral("(0,0) (1,0) (1,2)"));
        QCOMPARE(walk->legs.size(), size_t(2));
        QCOMPARE(walk->legs[1].levelName, QStringLiteral("Bee"));
    }

    void checkpointFields()
    {
        // One checkpoint carries nearly every optional field, many under alternative names or as
        // numeric text, so the checks below also show which spellings are accepted.
        const auto walk = mission(R"({"id": "m", "checkpoints": [{"x": 1, "y": 2, "i": "7", "level": "c.HG.2",
            "name": "HG 2.04", "text": "Walk on", "lane": "LEFT", "width_m": "2.5", "leg_m": 12,
            "left": ["2.01", {"room": "2.03", "use": "lab", "at_m": 12}, {"name": ""}, true],
            "passing": [{"room": "X"}], "stop_at": {"what": "door", "side": "right"},
            "landmarks": ["fire door", 3, null, {}], "edge": 17, "leg": 2.9, "s": 4.5,
            "floor_change": {"to": "c.HG.3"}}]})");
        QVERIFY(walk);
        const ContributeCheckpoint &stop = walk->checkpoints.front();
        QCOMPARE(stop.i, 7);
        QCOMPARE(stop.levelId, QStringLiteral("c.HG.2"));
        // The mission itself gives no level, so it takes the one from its checkpoint.
        QCOMPARE(walk->levelId, QStringLiteral("c.HG.2"));
        QCOMPARE(stop.label, QStringLiteral("HG 2.04"));
        QCOMPARE(stop.instruction, QStringLiteral("Walk on"));
        // The fixture says "LEFT": lane names are matched without regard to case.
        QCOMPARE(stop.lane, Lane::left);
        QCOMPARE(stop.corridorWidthM, 2.5);
        QCOMPARE(stop.distanceM, 12.0);
        // A bare text and an object both make a room. The entry with an empty name and the boolean
        // are dropped, leaving two of four.
        QCOMPARE(show(stop.leftRooms), QStringLiteral("2.01@-1.0 2.03@12.0"));
        QCOMPARE(stop.leftRooms[1].use, QStringLiteral("lab"));
        // Room X under "passing" has no side and would otherwise land on the right; the explicit
        // left list switches "passing" off.
        QVERIFY(stop.rightRooms.empty());
        QCOMPARE(stop.stopAt, QStringLiteral("door"));
        QCOMPARE(stop.stopSide, QStringLiteral("right"));
        // The number 3 is kept as text, while null and the empty object are dropped.
        QCOMPARE(stop.landmarks, (QStringList { "fire door", "3" }));
        QCOMPARE(stop.edgeId, QStringLiteral("17"));
        // The fixture gives 2.9, which is cut to 2 rather than rounded.
        QCOMPARE(stop.leg, 2);
        QCOMPARE(stop.legS, 4.5);
        QVERIFY(stop.floorChange);
        // The fixture names only the target level. The stairs and the direction are filled in, and
        // the last part of "c.HG.3" supplies the floor.
        QCOMPARE(stop.floorChange->instruction(), QStringLiteral("Take the stairs up to floor 3"));
        QCOMPARE(walk->buildingCode(QStringLiteral("main")), QStringLiteral("HG"));
    }

    void laneAndPassing_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("lane");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("stopAt");
        // An unknown lane is treated like a missing one, and both give the middle.
        QTest::newRow("side lane") << QByteArray(R"("lane": "side")") << "middle"
                                   << ""
                                   << ""
                                   << "-";
        QTest::newRow("no lane") << QByteArray(R"("lane": null)") << "middle"
                                 << ""
                                 << ""
                                 << "-";
        // Unlike the lane, the side is matched exactly: "left" goes left, while "Left" and a room
        // without a side go right.
        QTest::newRow("passing sides") << QByteArray(R"("passing": [{"room": "A", "side": "left"},
            {"room": "B", "side": "Left"}, "C"])")
                                       << "middle"
                                       << "A@-1.0"
                                       << "B@-1.0 C@-1.0"
                                       << "-";
        // An explicit list for either side disables "passing" as a whole, so room A is not added
        // on the left although that list is empty.
        QTest::newRow("passing ignored")
            << QByteArray(R"("right_rooms": ["R"], "passing": [{"room": "A", "side": "left"}])") << "middle"
            << ""
            << "R@-1.0"
            << "-";
        QTest::newRow("stop at text") << QByteArray(R"("stop_at": "HG 1.01", "lane": "Hall")") << "hall"
                                      << ""
                                      << ""
                                      << "HG 1.01";
    }
    void laneAndPassing()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, lane);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, stopAt);
        const auto walk = mission(R"({"id": "m", "checkpoints": [{"x": 1, "y": 2, )" + fields + "}]}");
        QVERIFY(walk);
        const ContributeCheckpoint &stop = walk->checkpoints.front();
        QCOMPARE(laneRaw(stop.lane), lane);
        QCOMPARE(show(stop.leftRooms), left);
        QCOMPARE(show(stop.rightRooms), right);
        QCOMPARE(stop.stopAt.value_or(QStringLiteral("-")), stopAt);
        // No row supplies a side for the stop, and a plain text under "stop_at" must not produce
        // one.
        QVERIFY(!stop.stopSide);
    }

    void exploreAndOrigin_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("explore");
        QTest::addColumn<QString>("origin");
        // A number is a full answer for "explore", so 0 means false and "kind" is not consulted.
        QTest::newRow("explore 0 wins over kind")
            << QByteArray(R"("explore": 0, "kind": "explore")") << false << "-,-";
        // A text is no answer for "explore", so the decision passes on to "kind".
        QTest::newRow("explore text uses kind")
            << QByteArray(R"("explore": "yes", "kind": "explore")") << true << "-,-";
        QTest::newRow("explore true") << QByteArray(R"("explore": true)") << true << "-,-";
        // The array order is longitude, then latitude, and either may be numeric text.
        QTest::newRow("origin array") << QByteArray(R"("origin": [11.5, "48.25"])") << false << "11.5,48.25";
        // The object form may give one half of the origin, whereas the short array in the next row
        // gives neither.
        QTest::newRow("origin lon only") << QByteArray(R"("origin": {"lon": 11.5})") << false << "11.5,-";
        QTest::newRow("lonlat short") << QByteArray(R"("lonlat_origin": [11.5])") << false << "-,-";
        QTest::newRow("lonlat") << QByteArray(R"("lonlat_origin": [11.5, 48])") << false << "11.5,48";
    }
    void exploreAndOrigin()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, explore);
        QFETCH(QString, origin);
        const auto walk = mission(R"({"id": "m", "checkpoints": [{"x": 1, "y": 2}], )" + fields + "}");
        QVERIFY(walk);
        QCOMPARE(walk->explore, explore);
        // This local name hides the file's show functions inside this slot.
        const auto show
            = [](std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QCOMPARE(show(walk->originLon) + u',' + show(walk->originLat), origin);
    }

    void derivedTexts()
    {
        // Filled in directly, without decoding, to show that the label and building code are
        // worked out from the current fields on each call.
        ContributeMission walk;
        walk.levelId = QStringLiteral("campus.HG.E");
        QCOMPARE(walk.levelLabel(), QStringLiteral("E"));
        QCOMPARE(walk.buildingCode(QStringLiteral("main")), QStringLiteral("HG"));
        walk.levelName = QStringLiteral("Ground");
        QCOMPARE(walk.levelLabel(), QStringLiteral("Ground"));
        // With three parts the middle one is the building. Two parts are too few, so the caller's
        // fallback comes back, even though "HG" is there.
        walk.levelId = QStringLiteral("HG.E");
        QCOMPARE(walk.buildingCode(QStringLiteral("main")), QStringLiteral("main"));
        // The target may be a number, and a given name takes its place in the sentence: "Lower
        // ground" appears instead of 2.
        const auto down = MissionFloorChange::fromJson(
            parsedFixture(R"({"to": 2, "dir": "down", "kind": "lift", "to_name": "Lower ground"})"));
        QCOMPARE(down->instruction(), QStringLiteral("Take the lift down to the Lower ground floor"));
        // A boolean does not identify a level, so it is refused just like a missing target.
        QVERIFY(!MissionFloorChange::fromJson(parsedFixture(R"({"to": true})")));
        QVERIFY(!MissionFloorChange::fromJson(parsedFixture(R"({})")));
    }
};

QTEST_GUILESS_MAIN(TestContributeMission)
#include "tst_contributemission.moc"
