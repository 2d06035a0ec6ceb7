// SPDX-License-Identifier: MIT
// The walk-progress values over a plain input: where the stop is, how far is left, when the
// walker has arrived or seems lost, and the path to the stop.
#include "contribute/walk/normalizedroomkey.h"
#include "contribute/walk/walkprogress.h"

#include <QTest>

using namespace qvn;
using namespace qvn::walkprogress;

namespace {

// A straight route east along y = 0 with stops at the given route positions.
ContributeMission straightWalk(const std::vector<double> &stops, double length)
{
    // The route runs along y = 0 from x = 0, so a stop's route position and its x are the same
    // number: a stop at 10 stands at (10, 0). The tests can therefore compare distances and map
    // points directly. Stops must be given in walking order.
    ContributeMission mission;
    mission.id = QStringLiteral("m");
    mission.levelId = QStringLiteral("campus.HG.E");
    for (size_t k = 0; k < stops.size(); ++k) {
        ContributeCheckpoint stop;
        stop.i = qint64(k);
        stop.x = stops[k];
        mission.checkpoints.push_back(stop);
    }
    mission.route = RoutePolyline({ { 0, 0 }, { length, 0 } });
    mission.checkpointS = stops;
    return mission;
}

} // namespace

class TestWalkProgress : public QObject
{
    Q_OBJECT

private slots:
    void noWalk()
    {
        // The default input has no mission, so each function has to answer with its neutral value
        // here instead of reading stops through a null pointer.
        const WalkProgressInput in;
        QCOMPARE(nextCheckpointS(in), 0.0);
        QVERIFY(!currentCheckpoint(in));
        QCOMPARE(positionEstimate(in), (RoutePoint { 0, 0 }));
        QVERIFY(pathToNext(in).empty());
        QVERIFY(!onMissionLevel(in));
    }

    void pastTheLastStop()
    {
        const ContributeMission mission = straightWalk({ 0, 10 }, 25);
        // Index 2 is one past the two stops, so no stop is current and the next position falls
        // back to the route's end, 25, not the last stop's 10.
        WalkProgressInput in { &mission, 2, 10, 0, true, true };
        QVERIFY(!currentCheckpoint(in));
        QCOMPARE(previousCheckpoint(in)->i, qint64(1));
        QCOMPARE(nextCheckpointS(in), 25.0);
    }

    void distanceFromStepsNeverNegative()
    {
        // The step distance is taken relative to the value at the anchor: 9 − 6 gives 3, while 4 −
        // 6 is held at 0. Without such a value the 9 counts whole.
        QCOMPARE(distanceSinceAnchor(false, 0, 0, 4, 6.0), 0.0);
        QCOMPARE(distanceSinceAnchor(false, 0, 0, 9, 6.0), 3.0);
        QCOMPARE(distanceSinceAnchor(false, 0, 0, 9, std::nullopt), 9.0);
        // With the first argument true the steps are ignored: 1.5 + 2.0 gives 3.5 despite the 99.
        QCOMPARE(distanceSinceAnchor(true, 1.5, 2.0, 99, 6.0), 3.5);
    }

    void arrivalAndLost_data()
    {
        QTest::addColumn<double>("leg");
        QTest::addColumn<double>("walked");
        QTest::addColumn<bool>("arrival");
        QTest::addColumn<bool>("lost");
        // The rows sit on both sides of each limit. A short leg of 2 m suggests arrival only from
        // 3 m walked, a 20 m leg between 18 and 18.6 m, and exactly 30 m on that leg is not yet
        // lost.
        QTest::newRow("leg 2, 2.9 m walked") << 2.0 << 2.9 << false << false;
        QTest::newRow("leg 2, 3 m walked") << 2.0 << 3.0 << true << false;
        QTest::newRow("leg 20, 13.9 m walked") << 20.0 << 13.9 << false << false;
        QTest::newRow("leg 20, 18 m walked") << 20.0 << 18.0 << false << false;
        QTest::newRow("leg 20, 18.6 m walked") << 20.0 << 18.6 << true << false;
        QTest::newRow("leg 20, 30 m walked") << 20.0 << 30.0 << true << false;
        QTest::newRow("leg 20, 30.1 m walked") << 20.0 << 30.1 << true << true;
    }

    void arrivalAndLost()
    {
        QFETCH(double, leg);
        QFETCH(double, walked);
        QFETCH(bool, arrival);
        QFETCH(bool, lost);
        // The anchor is at 5 and the next stop at 5 + leg, so the walker starts this leg exactly
        // at its beginning.
        const ContributeMission mission = straightWalk({ 0, 5, 5 + leg }, 60);
        WalkProgressInput in { &mission, 2, 5, walked, true, true };
        QCOMPARE(suggestsArrival(in), arrival);
        QCOMPARE(seemsLost(in), lost);
        in.recording = false;
        QVERIFY(!suggestsArrival(in) && !seemsLost(in));
        in.recording = true;
        in.canMeasureDistance = false;
        QVERIFY(!suggestsArrival(in) && !seemsLost(in));
    }

    void estimateStopsThreeMetresPastTheStop()
    {
        const ContributeMission mission = straightWalk({ 0, 10 }, 40);
        const WalkProgressInput in { &mission, 1, 0, 25, true, true };
        // 25 m walked from 0 would lie far past the stop at 10, so the estimate is held at 10 + 3
        // = 13. The rest of the route is 40 − 13 = 27, and no path leads back to a stop already
        // passed.
        QCOMPARE(positionEstimate(in), (RoutePoint { 13, 0 }));
        QCOMPARE(remainingRouteM(in), 27.0);
        QVERIFY(pathToNext(in).empty());
        const WalkProgressInput halfway { &mission, 1, 0, 4, true, true };
        QCOMPARE(pathToNext(halfway), (std::vector<RoutePoint> { { 4, 0 }, { 10, 0 } }));
    }

    void noPathOffTheMissionLevel()
    {
        ContributeMission mission = straightWalk({ 0, 10 }, 40);
        // Only the stop's own level differs from the mission's, which is enough to withhold the
        // path. Setting it equal again brings back both path points, the estimate and the stop.
        mission.checkpoints[1].levelId = QStringLiteral("campus.HG.1");
        const WalkProgressInput in { &mission, 1, 0, 2, true, true };
        QVERIFY(!onMissionLevel(in));
        QVERIFY(pathToNext(in).empty());
        mission.checkpoints[1].levelId = mission.levelId;
        QVERIFY(onMissionLevel(in));
        QCOMPARE(pathToNext(in).size(), size_t(2));
    }

    void roomKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("label with a note") << "E 41 (Lab)"
                                           << "E41";
        QTest::newRow("plate with a dash") << "e-41"
                                           << "E41";
        QTest::newRow("Cyrillic lookalikes") << QStringLiteral("Е 4\u04251") << "E4X1";
        // A bracket at the very start does not cut the text off as a note: the opening one is
        // dropped and the closing one stays in the key.
        QTest::newRow("opening bracket first") << "(Lab) E 41"
                                               << "LAB)E41";
        QTest::newRow("empty") << ""
                               << "";
    }

    void roomKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(normalizedRoomKey(text), key);
    }
};

QTEST_GUILESS_MAIN(TestWalkProgress)
#include "tst_walkprogress.moc"
