// SPDX-License-Identifier: MIT
// The navigate model's browse data against the dev server on loopback: canteens with their
// pictures and failures, room occupancy merged per building and kept fresh over the relay, and
// the study list of the sample campus filtered and sorted in campus time.
#include "navigate/canteenorder.h"
#include "navigate/studywindow.h"
#include "navigate/tests/withserver/navtestenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Tests how the navigate model loads and keeps canteens, room occupancy and study rooms. Each test
// builds its own environment, starts the model, changes what the dev server will answer and then
// waits on the event loop for the result. The server runs on its own thread, so the helpers change
// its state under its mutex. Tests about ordering hold answers back on the server and release them
// in a chosen order, which makes races repeatable.
void setCanteenFault(NavEnv &env, const QString &route, dev::DevLunchHooks::RouteFault fault)
{
    QMutexLocker lock(&env.server.server().state().mutex);
    env.server.server().state().lunch.hooks.faults.insert(route, fault);
}

// The first argument may be a room id such as XB.1 or a room code such as XC 2.01; both forms are
// served under the same field.
QJsonObject record(const char *roomId, const char *band)
{
    return { { "room_id", QLatin1String(roomId) }, { "band", QLatin1String(band) } };
}

void serveOccupancy(NavEnv &env, const QString &building, const QList<QJsonObject> &records)
{
    QMutexLocker lock(&env.server.server().state().mutex);
    env.server.server().state().occupancy.replace(building, records);
}

// Counts requests since the server started, for all buildings together, so tests compare it with a
// value taken earlier. A path not yet requested counts as 0.
int occupancyRequests(NavEnv &env)
{
    return env.server.server().requestCountsByPath().value(QStringLiteral("/api/occupancy"));
}

} // namespace

class TestNavBrowseData : public QObject
{
    Q_OBJECT

private slots:
    void canteensOnTheMap()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        // Attached after the start, so only the load caused by the mode change is counted.
        QSignalSpy loading(&m, &NavigateModel::foodLoadingChanged);
        m.setMode(NavMode::food);
        // Both conditions are needed: the loading flag is also false before the load has begun.
        QVERIFY(QTest::qWaitFor([&] { return !m.canteens().isEmpty() && !m.foodLoading(); }, 20000));
        QCOMPARE(loading.count(), 2); // shown, then cleared
        QVERIFY(!m.foodError());
        bool closedSeen = false;
        for (const CanteenDTO &c : m.canteens()) {
            QVERIFY(c.lon && c.lat);
            // A canteen that does not say whether it is open counts as open, so it must come
            // before the closed ones.
            const bool open = c.openNow.value_or(true);
            // Once a closed canteen has been seen no open one may follow: open, closed, open fails
            // at the third.
            QVERIFY2(!(closedSeen && open), qPrintable(c.id)); // open ones first
            closedSeen = closedSeen || !open;
        }
        QVERIFY(!m.canteenImages().isEmpty());
        QVERIFY(env.scene().camera() && env.scene().camera()->fit);

        // A reload over a list already shown shows no loading state.
        loading.clear();
        // Waits for the whole load, so a loading signal sent at any point of it would have been
        // counted.
        QVERIFY(finish(m.loadCanteens()));
        QCOMPARE(loading.count(), 0);
    }

    void failuresKeepWhatWasShown()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        QVERIFY(finish(m.loadCanteens()));
        // A copy to compare with after each failure below.
        const QList<CanteenDTO> shown = m.canteens();
        QVERIFY(!shown.isEmpty());

        // The dishes fail: canteens as usual, no pictures, no error.
        setCanteenFault(env, "dishes", { 500, R"({"detail":"kitchen closed"})", false, 1, std::nullopt });
        QVERIFY(finish(m.loadCanteens()));
        QCOMPARE(m.canteens(), shown);
        // Pictures from the earlier load are dropped when the dishes fail, unlike the canteens,
        // which stay.
        QVERIFY(m.canteenImages().isEmpty());
        QVERIFY(!m.foodError());

        // The canteens fail: the text shows, the list stays.
        setCanteenFault(
            env, "canteens", { 500, R"({"detail":"no canteens today"})", false, 1, std::nullopt });
        QVERIFY(finish(m.loadCanteens()));
        QVERIFY(m.foodError() && !m.foodError()->isEmpty());
        QCOMPARE(m.canteens(), shown);
        // A failed load must also end the loading state, or the list would appear to load for
        // ever.
        QVERIFY(!m.foodLoading());
    }

    // The load started last decides, whichever answer arrives last.
    void newerCanteenLoadDecides()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        setCanteenFault(env, "canteens", { 0, {}, false, 1, 0 }); // held until released
        auto older = m.loadCanteens();
        // The older request must have reached the server before the fault is changed; otherwise it
        // could receive the newer answer and the test would prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return env.server.server().heldCount() == 1; }, 20000));
        setCanteenFault(env, "canteens",
            { 200, R"({"canteens":[{"id":"only","name":"Only","lon":8.5,"lat":47.3}]})", false, 1,
                std::nullopt });
        QVERIFY(finish(m.loadCanteens()));
        QCOMPARE(m.canteens().size(), 1);
        // The older answer goes out only now, after the newer load has been applied.
        QCOMPARE(env.server.server().releaseHeld(), 1);
        // The task is moved because it cannot be copied. Its late answer must not replace the
        // single canteen.
        QVERIFY(finish(std::move(older)));
        QCOMPARE(m.canteens().size(), 1);
        QCOMPARE(m.canteens().first().id, QStringLiteral("only"));
    }

    void occupancyMergesPerBuilding()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        serveOccupancy(env, "XB", { record("XB.1", "quiet") });
        serveOccupancy(env, "XC", { record("XC 2.01", "busy") }); // keyed by room code
        // Counts redraws of the map's units; occupancy colours them only in study mode, so these
        // loads must cause none.
        QSignalSpy redraws(&env.scene(), &MapScene::unitsChanged);
        QVERIFY(finish(m.loadOccupancy("XB")));
        QVERIFY(finish(m.loadOccupancy("XC")));
        QCOMPARE(m.occupancy().size(), 2); // both buildings kept
        QCOMPARE(redraws.count(), 0); // not in study mode
        // The feature's id, XC.2.01, is not a key of the loaded records, but its code, XC 2.01,
        // is. The lookup must therefore try the code as well.
        NavFeature byCode;
        byCode.id = QStringLiteral("XC.2.01");
        byCode.code = QStringLiteral("XC 2.01");
        QCOMPARE(m.occupancyForFeature(byCode)->band, QStringLiteral("busy"));
        QVERIFY(!m.studyOccupancyBand(byCode)); // only in study mode
        // An unknown building merges nothing and removes nothing.
        QVERIFY(finish(m.loadOccupancy("NOPE")));
        QCOMPARE(m.occupancy().size(), 2);
    }

    // Of two loads of one building, an answer older than one already applied is dropped.
    void olderOccupancyAnswerIsDropped()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        serveOccupancy(env, "XB", { record("XB.1", "quiet") });
        env.server.holdAnswers(QStringLiteral("/api/occupancy"));
        auto older = m.loadOccupancy("XB");
        // Waits until the first answer is held, so that it carries quiet. Changing the records
        // earlier could make both answers say full and hide a wrong order.
        QVERIFY(QTest::qWaitFor([&] { return env.server.heldAnswers().size() == 1; }, 20000));
        serveOccupancy(env, "XB", { record("XB.1", "full") });
        auto newer = m.loadOccupancy("XB");
        QVERIFY(QTest::qWaitFor([&] { return env.server.heldAnswers().size() == 2; }, 20000));
        // Later requests are answered normally again, while the two already held stay back until
        // released by id.
        env.server.stopHolding();
        const auto held = env.server.heldAnswers();
        QVERIFY(env.server.releaseAnswer(held.at(1).id)); // the newer answer first
        QVERIFY(finish(std::move(newer)));
        QCOMPARE(m.occupancy().value("XB.1").band, QStringLiteral("full"));
        // The stale quiet arrives last; the band must remain full.
        QVERIFY(env.server.releaseAnswer(held.at(0).id));
        QVERIFY(finish(std::move(older)));
        QCOMPARE(m.occupancy().value("XB.1").band, QStringLiteral("full"));
    }

    // One subscription per building; messages during a load cause exactly one more load.
    void occupancyChannelAndBursts()
    {
        // The last argument connects the real-time client to the server's relay; without it no
        // message would arrive.
        NavEnv env(NavEnv::Venue::campus, true, true);
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        serveOccupancy(env, "XB", { record("XB.1", "quiet") });
        m.subscribeOccupancy("XB");
        // The token stands for the registered handler: the same token after a second call shows
        // that nothing was registered twice.
        const auto token = m.occupancyChannelToken();
        m.subscribeOccupancy("XB");
        QCOMPARE(m.occupancyChannelToken(), token);
        QCOMPARE(m.occupancyChannel(), std::optional<QString>("occupancy:XB"));
        dev::DevServer &server = env.server.server();
        // The publish call returns how many subscribers it reached. Subscribing takes a round
        // trip, so the test publishes until one is reached, and that message also triggers a load.
        QVERIFY(QTest::qWaitFor([&] { return server.publish("occupancy:XB", "{}") == 1; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return m.occupancy().contains("XB.1"); }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return occupancyRequests(env) >= 1; }, 20000));

        // Five messages in one go: one load for the first, one more for the rest.
        serveOccupancy(env, "XB", { record("XB.1", "full") });
        const int before = occupancyRequests(env);
        // Publishing inside one call on the server's thread sends the five messages without other
        // work of that thread in between. The blocking connection waits for the call to end, so it
        // must be made from a different thread.
        QMetaObject::invokeMethod(
            &server,
            [&server] {
                for (int i = 0; i < 5; ++i)
                    server.publish("occupancy:XB", "{}");
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(QTest::qWaitFor(
            [&] { return m.occupancy().value("XB.1").band == QLatin1String("full"); }, 20000));
        // The first message starts a load and the other four, arriving while it runs, are merged
        // into a single follow-up: two requests, not five.
        QVERIFY(QTest::qWaitFor([&] { return occupancyRequests(env) == before + 2; }, 20000));
        // Gives a surplus load the chance to show itself before the count is checked again.
        env.advance(1);
        QCOMPARE(occupancyRequests(env), before + 2);

        // Another building replaces the handler.
        m.subscribeOccupancy("XC");
        QVERIFY(m.occupancyChannelToken() != token);
        QVERIFY(QTest::qWaitFor([&] { return server.publish("occupancy:XC", "{}") == 1; }, 20000));
        // Nobody is reached on the old channel, so the subscription itself has ended, not just its
        // handler.
        QCOMPARE(server.publish("occupancy:XB", "{}"), 0);
    }

    void studyListOfTheSampleCampus()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        {
            // Puts the server at the same moment as the manual clock, so that the occupancy it
            // serves fits the time the model reckons with. The enclosing block releases the lock
            // before the study load starts.
            QMutexLocker lock(&env.server.server().state().mutex);
            env.server.server().state().fixedNow
                = QDateTime::fromSecsSinceEpoch(qint64(env.clock.now()), Qt::UTC);
        }
        m.setMode(NavMode::study);
        QVERIFY(QTest::qWaitFor([&] { return !m.studyLoading() && !m.allStudyRooms().isEmpty(); }, 20000));
        for (const NavStudyRoom &room : m.allStudyRooms()) {
            QVERIFY(room.feature.typeKey == QLatin1String("study")
                || room.feature.typeKey == QLatin1String("library"));
            QCOMPARE(room.building, QStringLiteral("HG"));
            QVERIFY(room.distanceM);
        }
        // No filter is set yet, so the shown list and the full list have the same size.
        QCOMPARE(m.studyRooms().size(), m.allStudyRooms().size());
        // Checks neighbours only: no room may sort before the one above it, while rooms of equal
        // rank may stand in either order.
        for (qsizetype i = 1; i < m.studyRooms().size(); ++i)
            QVERIFY(!studyBeforeOrder(m.studyRooms()[i], m.studyRooms()[i - 1], StudySort::best));
        QVERIFY(m.occupancyChannel() == std::optional<QString>("occupancy:HG"));

        // Free for two hours: kept exactly the rooms whose window lasts that long.
        m.setStudyFreeForHours(2);
        // The time the list was worked out for. Using another time here could shift a window
        // across the two-hour limit.
        const QDateTime asOf = m.studyListAsOf();
        int kept = 0;
        for (const NavStudyRoom &room : m.allStudyRooms()) {
            const auto window = studyFreeWindow(room.occupancy, asOf);
            // A window without a length has no known end and counts as long enough. Otherwise two
            // hours means 120 minutes, so 120 is kept and 119 is not.
            const bool long_enough = window && (!window->minutes || *window->minutes >= 120);
            bool listed = false;
            for (const NavStudyRoom &shown : m.studyRooms())
                listed = listed || shown.feature.id == room.feature.id;
            QCOMPARE(listed, long_enough);
            kept += long_enough ? 1 : 0;
        }
        // The sample must contain rooms of both kinds, or the loop above would pass without
        // testing the filter.
        QVERIFY(kept > 0 && kept < m.allStudyRooms().size());

        // The same order again rebuilds nothing.
        QSignalSpy rebuilt(&m, &NavigateModel::studyRoomsChanged);
        // The list is already in this order, as checked above, so no signal may come; a different
        // order sends exactly one.
        m.setStudySort(StudySort::best);
        QCOMPARE(rebuilt.count(), 0);
        m.setStudySort(StudySort::closest);
        QCOMPARE(rebuilt.count(), 1);
    }

    void focusOnAStudyRoom()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        m.setMode(NavMode::study);
        QVERIFY(QTest::qWaitFor([&] { return !m.studyLoading() && !m.studyRooms().isEmpty(); }, 20000));
        // Copied, so the checks below do not depend on what focusing does to the list.
        NavStudyRoom room = m.studyRooms().last();
        QVERIFY(finish(m.focusStudyRoom(room)));
        // Focusing has to switch to the room's own level as well as select it, since the room need
        // not be on the level shown.
        QCOMPARE(m.levelId(), std::optional(room.levelId));
        QCOMPARE(m.selectedUnitId(), std::optional(room.feature.id));
        QVERIFY(m.selection());
        QCOMPARE(env.scene().camera()->zoom, 19.0);
    }
};

QTEST_MAIN(TestNavBrowseData)
#include "tst_navbrowsedata.moc"
