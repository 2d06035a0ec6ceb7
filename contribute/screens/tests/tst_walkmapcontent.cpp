// SPDX-License-Identifier: MIT
// What the walk map draws of a guided walk: floors, lines, stops, ring and walker.
#include "contribute/records/contributemission.h"
#include "contribute/screens/walkmapcontent.h"
#include "contribute/walk/walkprogress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>

using namespace qvn;

namespace {

using State = WalkMapContent::MarkState;

// Two floors: on E a straight walk north from (0, 0) to (0, 40) past three stops, then stairs
// up to floor 1 with two stops along a leg going east.
ContributeMission twoFloorWalk()
{
    // The origin gives the plane's (0, 0) its longitude and latitude; metres() undoes the
    // projection with the same two numbers, so change them together.
    ContributeMission mission;
    mission.id = QStringLiteral("m1");
    mission.levelId = QStringLiteral("QHV.HG.E");
    mission.originLon = 7.0;
    mission.originLat = 47.0;
    // A stop without a level counts as being on the mission's own level, here QHV.HG.E.
    const auto stop = [](double x, double y, const QString &at, std::optional<QString> level = {}) {
        ContributeCheckpoint checkpoint;
        checkpoint.x = x;
        checkpoint.y = y;
        checkpoint.stopAt = at;
        checkpoint.levelId = std::move(level);
        return checkpoint;
    };
    mission.checkpoints = { stop(0, 10, QStringLiteral("HG E 12")), stop(0, 20, QStringLiteral("HG E 14")),
        stop(0, 30, QStringLiteral("Lab E")),
        stop(5, 0, QStringLiteral("HG 1 02"), QStringLiteral("QHV.HG.1")),
        stop(15, 0, QStringLiteral("HG 1 04"), QStringLiteral("QHV.HG.1")) };
    // The route covers the ground floor only. Upstairs the map has to work from the legs instead.
    mission.route = RoutePolyline({ { 0, 0 }, { 0, 40 } });
    // Metres along the route for each stop, in stop order. Both upstairs stops sit at 40, the
    // route's end, because the route does not follow the stairs.
    mission.checkpointS = { 10, 20, 30, 40, 40 };
    // The upstairs legs carry no floor name, which makes the map fall back on the level id. There
    // are two of them so that one can be current and one later.
    mission.legs = { { QStringLiteral("QHV.HG.E"), QStringLiteral("Ground"), { { 0, 0 }, { 0, 40 } } },
        { QStringLiteral("QHV.HG.1"), std::nullopt, { { 0, 0 }, { 20, 0 } } },
        { QStringLiteral("QHV.HG.1"), std::nullopt, { { 20, 0 }, { 20, 5 } } } };
    return mission;
}

// Metres on the walk's plane back from a drawn point.
QPointF metres(const WalkMapContent::LonLat &p)
{
    // Degrees to metres: a degree of longitude shrinks with the cosine of the latitude, a degree
    // of latitude does not.
    return { (p.lon - 7.0) * std::cos(47.0 * M_PI / 180) * 111320, (p.lat - 47.0) * 110574 };
}

QString states(const WalkMapContent &content)
{
    // Gives all marks as one string, such as "1done 2next 3soon", so a single comparison checks
    // numbers, states and order.
    QStringList out;
    for (const WalkMapContent::Mark &mark : content.marks)
        out << QString::number(mark.number) + WalkMapContent::stateText(mark.state);
    return out.join(u' ');
}

} // namespace

// Most tests put a WalkProgressInput together over twoFloorWalk(), call forMission() and read the
// result back in metres. The later ones go on to toJson() and parse what the map would be fed.
class TestWalkMapContent : public QObject
{
    Q_OBJECT
private slots:
    void noMissionOrNoStop()
    {
        QCOMPARE(WalkMapContent::forMission({}, std::nullopt), std::nullopt);
        ContributeMission empty = twoFloorWalk();
        // A mission with no stops is treated like no mission: there is no content at all, not an
        // empty map.
        empty.checkpoints.clear();
        WalkProgressInput in;
        // The input only points at the mission, so the mission has to outlive it.
        in.mission = &empty;
        QCOMPARE(WalkMapContent::forMission(in, std::nullopt), std::nullopt);
    }

    void walkStates_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<qint64>("nextIndex");
        QTest::addColumn<double>("lastAnchorS");
        QTest::addColumn<double>("sinceAnchor");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<double>("walkedTo"); ///< metres north the walked line reaches; -1: none
        QTest::addColumn<bool>("ring");
        QTest::addColumn<QPointF>("me");
        QTest::addColumn<double>("bearing");
        QTest::newRow("before the start") << false << qint64(0) << 0.0 << 0.0 << "QHV.HG.E"
                                          << "1next 2soon 3soon" << -1.0 << true << QPointF(0, 0) << 0.0;
        // The same result as the row above although nextIndex is 2: before recording starts, the
        // first stop is the next one.
        QTest::newRow("planned, index ignored")
            << false << qint64(2) << 0.0 << 0.0 << "QHV.HG.E"
            << "1next 2soon 3soon" << -1.0 << true << QPointF(0, 0) << 0.0;
        // The walker is drawn at the last anchor plus the distance since: 10 + 5 = 15 m north.
        QTest::newRow("mid-walk") << true << qint64(1) << 10.0 << 5.0 << "QHV.HG.E"
                                  << "1done 2next 3soon" << 15.0 << true << QPointF(0, 15) << 0.0;
        // 10 + 30 would put the walker at 40 m, but the next stop is at 20 m and the estimate is
        // held at 20 + 3 = 23 m until that stop is reached.
        QTest::newRow("3 m past the stop at most")
            << true << qint64(1) << 10.0 << 30.0 << "QHV.HG.E"
            << "1done 2next 3soon" << 23.0 << true << QPointF(0, 23) << 0.0;
        // Stop index 3 is the first one upstairs, so the content switches floor and only stops 4
        // and 5 are marked. The walker stands at the start of the first upstairs leg, which runs
        // east, hence 90 degrees.
        QTest::newRow("on the next floor") << true << qint64(3) << 30.0 << 0.0 << "QHV.HG.1"
                                           << "4next 5soon" << -1.0 << true << QPointF(0, 0) << 90.0;
        // An index equal to the number of stops means all are done: no ring is left, and the map
        // stays on the last stop's floor.
        QTest::newRow("past the last stop") << true << qint64(5) << 40.0 << 10.0 << "QHV.HG.1"
                                            << "4done 5done" << -1.0 << false << QPointF(0, 0) << 90.0;
    }
    void walkStates()
    {
        QFETCH(bool, recording);
        QFETCH(qint64, nextIndex);
        QFETCH(double, lastAnchorS);
        QFETCH(double, sinceAnchor);
        QFETCH(QString, level);
        QFETCH(QString, marks);
        QFETCH(double, walkedTo);
        QFETCH(bool, ring);
        QFETCH(QPointF, me);
        QFETCH(double, bearing);
        const ContributeMission mission = twoFloorWalk();
        // The last value is the recording flag, the middle three are the progress along the route.
        WalkProgressInput in { &mission, nextIndex, lastAnchorS, sinceAnchor, true, recording };
        // No live position is passed, so the walker's place is estimated from the progress alone.
        const std::optional<WalkMapContent> content = WalkMapContent::forMission(in, std::nullopt);
        QVERIFY(content);
        QCOMPARE(content->levelId, level);
        QCOMPARE(states(*content), marks);
        if (walkedTo < 0) {
            QVERIFY(content->walked.empty());
        } else {
            // The walk is straight, so the walked line is just its start and the walker's place.
            QCOMPARE(content->walked.size(), size_t(2));
            // Compared in whole millimetres, because the trip to degrees and back does not return
            // the exact double.
            QCOMPARE(qRound(metres(content->walked.back()).y() * 1000), qRound(walkedTo * 1000));
        }
        QCOMPARE(content->next.has_value(), ring);
        QVERIFY(!content->meLive);
        QCOMPARE(qRound(metres(content->me).x() * 1000), qRound(me.x() * 1000));
        QCOMPARE(qRound(metres(content->me).y() * 1000), qRound(me.y() * 1000));
        QCOMPARE(content->routeBearing, bearing);
    }

    // The walker is at 10 + 5 = 15 m and the next stop at 20 m, so the route splits into walked up
    // to 15, to do up to 20, and later up to 40.
    void linesOnTheWalksFloor()
    {
        const ContributeMission mission = twoFloorWalk();
        WalkProgressInput in { &mission, 1, 10, 5, true, true };
        const WalkMapContent content = *WalkMapContent::forMission(in, std::nullopt);
        QCOMPARE(content.floorName, QStringLiteral("Ground")); // from the floor's leg
        QCOMPARE(content.todo.size(), size_t(2));
        QCOMPARE(qRound(metres(content.todo.back()).y()), 20);
        // One later line, from the next stop to the route's end.
        QCOMPARE(content.later.size(), size_t(1));
        QCOMPARE(qRound(metres(content.later[0].back()).y()), 40);
        QCOMPARE(content.overview.size(), size_t(2));
        // "HG E 12" loses its leading "HG" on the map, while "Lab E" has no such start and stays
        // whole.
        QCOMPARE(content.marks[0].label, QStringLiteral("E 12"));
        QCOMPARE(content.marks[2].label, QStringLiteral("Lab E"));
    }

    // Upstairs the lines come from the two legs: the first is to do, the second is the later one.
    void anotherFloorFollowsItsLegs()
    {
        const ContributeMission mission = twoFloorWalk();
        WalkProgressInput in { &mission, 3, 40, 0, true, true };
        const WalkMapContent content = *WalkMapContent::forMission(in, std::nullopt);
        QCOMPARE(content.floorName, QStringLiteral("1")); // the level's last piece
        QCOMPARE(content.todo.size(), size_t(2));
        QCOMPARE(content.later.size(), size_t(1));
        // Two points from each of the two upstairs legs; the ground floor's leg is left out.
        QCOMPARE(content.overview.size(), size_t(4));
        QCOMPARE(content.marks[0].number, 4); // numbers kept across floors
    }

    void aLivePositionOnTheShownFloor_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("live");
        QTest::newRow("same floor") << "QHV.HG.E" << true;
        QTest::newRow("another floor") << "QHV.HG.1" << false;
    }
    void aLivePositionOnTheShownFloor()
    {
        QFETCH(QString, level);
        QFETCH(bool, live);
        const ContributeMission mission = twoFloorWalk();
        WalkProgressInput in { &mission, 0, 0, 0, true, true };
        // The live point lies far from the walk, so an estimated position could not equal it by
        // chance.
        const WalkMapContent content
            = *WalkMapContent::forMission(in, PositionSnapshot { level, 0, 0, 7.5, 47.5, 2 });
        QCOMPARE(content.meLive, live);
        // On the shown floor the live point is used unchanged, hence the exact comparison. A
        // position on another floor is passed over for the estimate.
        QCOMPARE(content.me == (WalkMapContent::LonLat { 7.5, 47.5 }), live);
    }

    void aShortRouteDrawsNoLines()
    {
        ContributeMission mission = twoFloorWalk();
        // A single point has no length and no direction.
        mission.route = RoutePolyline({ { 3, 4 } });
        WalkProgressInput in { &mission, 0, 0, 2, true, true };
        const WalkMapContent content = *WalkMapContent::forMission(in, std::nullopt);
        QVERIFY(content.walked.empty());
        QVERIFY(content.todo.empty());
        // The later entry is still there but holds no points, so readers must cope with an empty
        // line.
        QVERIFY(content.later.at(0).empty());
        QCOMPARE(content.routeBearing, 0.0);
        // The walker stands on the route's only point, although the progress says 2 m.
        QCOMPARE(qRound(metres(content.me).x()), 3);
        QCOMPARE(qRound(metres(content.me).y()), 4);
    }

    // The whole content of a two-floor walk as the map is fed, against files kept with the
    // tests (QVN_WRITE_GOLDENS=1 writes them anew).
    void goldens_data()
    {
        // Row names become part of the file names, such as walkmap-mid-walk.json, so renaming a
        // row means renaming its file.
        QTest::addColumn<bool>("recording");
        QTest::addColumn<qint64>("nextIndex");
        QTest::addColumn<double>("lastAnchorS");
        QTest::addColumn<double>("sinceAnchor");
        QTest::newRow("before-start") << false << qint64(0) << 0.0 << 0.0;
        QTest::newRow("mid-walk") << true << qint64(1) << 10.0 << 4.0;
        QTest::newRow("past-last-stop") << true << qint64(5) << 40.0 << 10.0;
    }
    void goldens()
    {
        QFETCH(bool, recording);
        QFETCH(qint64, nextIndex);
        QFETCH(double, lastAnchorS);
        QFETCH(double, sinceAnchor);
        const ContributeMission mission = twoFloorWalk();
        WalkProgressInput in { &mission, nextIndex, lastAnchorS, sinceAnchor, true, recording };
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(WalkMapContent::forMission(in, std::nullopt)->toJson(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Passed through Qt's JSON once more, which sorts the keys and indents, so that a changed
        // file gives a readable diff.
        const QByteArray json = document.toJson(QJsonDocument::Indented);
        // Needs QVN_SOURCE_DIR; if it is unset the path starts at the file system's root.
        const QString path
            = QDir(qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/contribute/screens/tests/data"))
                  .filePath(
                      QStringLiteral("walkmap-%1.json").arg(QString::fromLatin1(QTest::currentDataTag())));
        if (qEnvironmentVariableIntValue("QVN_WRITE_GOLDENS") == 1) {
            // The data directory may not exist yet on a first writing run.
            QDir().mkpath(QFileInfo(path).path());
            // Local to this block on purpose: leaving it closes and flushes the file before it is
            // opened again for reading below.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(json);
        }
        QFile golden(path);
        // Names the path on failure, which tells a missing file from differing content.
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(path));
        // Parsed on both sides, so white space in the kept file does not matter. In a writing run
        // this compares the content with itself.
        QCOMPARE(QJsonDocument::fromJson(json), QJsonDocument::fromJson(golden.readAll()));
    }

    void pointsOffTheGlobeNeverReachTheJson()
    {
        ContributeMission mission = twoFloorWalk();
        // JSON has no way to write NaN, so one such number let through would make the whole text
        // unreadable.
        mission.checkpoints[1].x = std::nan("");
        mission.checkpoints[2].y = 1e12; // beyond the pole
        mission.route = RoutePolyline({ { 0, 0 }, { 0, 40 } });
        // Index 1 makes the stop with the NaN the next one, so the ring is put to the test as
        // well.
        WalkProgressInput in { &mission, 1, 10, 4, true, true };
        const QByteArray text = WalkMapContent::forMission(in, std::nullopt)->toJson();
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(text, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray marks = json.value(QStringLiteral("marks")).toArray();
        QCOMPARE(marks.size(), 1); // the first stop still draws
        QCOMPARE(marks.at(0).toObject().value(QStringLiteral("number")).toInt(), 1);
        QVERIFY(json.value(QStringLiteral("next")).isNull()); // the ring sat on the broken stop
        // The walked line follows the route and the distances along it, which are intact, so
        // broken stops do not take it away.
        QCOMPARE(json.value(QStringLiteral("walked")).toArray().size(), 2);
        QVERIFY(!text.contains("nan"));
    }

    // Server and venue texts reach the JSON as plain strings, whatever they hold.
    void textsStayStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and backslash") << QStringLiteral("Lab \"E\" \\ 2");
        QTest::newRow("accents and emoji") << QStringLiteral("Hörsaal ✓ \U0001F6AA");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc");
        // Half of a surrogate pair is no valid UTF-16 text. It is built from a QChar because a
        // string literal may not name that code point.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x");
    }
    void textsStayStrings()
    {
        QFETCH(QString, text);
        // Filled by hand rather than by forMission(), so the text reaches toJson() without any
        // shortening of labels.
        WalkMapContent content;
        content.floorName = text;
        content.marks = { { 1, State::next, { 7, 47 }, text } };
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(content.toJson(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // What Qt's own JSON makes of the text, so a lone surrogate compares as it reads back.
        const QString expected
            = QJsonDocument::fromJson(QJsonDocument(QJsonArray { text }).toJson()).array().at(0).toString();
        QCOMPARE(json.value(QStringLiteral("floorName")).toString(), expected);
        QCOMPARE(
            json.value(QStringLiteral("marks")).toArray().at(0).toObject().value(QStringLiteral("label")),
            QJsonValue(expected));
    }

    void floorNameWithoutDots()
    {
        ContributeMission mission = twoFloorWalk();
        // With no dot to split at, the last piece is the whole id.
        mission.levelId = QStringLiteral("Ground");
        // Otherwise the ground floor's leg could supply the name "Ground" and hide the fallback.
        mission.legs.clear();
        WalkProgressInput in { &mission, 0, 0, 0, true, false };
        QCOMPARE(WalkMapContent::forMission(in, std::nullopt)->floorName, QStringLiteral("Ground"));
    }
};

QTEST_GUILESS_MAIN(TestWalkMapContent)
#include "tst_walkmapcontent.moc"
