// SPDX-License-Identifier: MIT
// The map contribution's endpoints of the dev server, through the contribution interface.
#include "contribute/api/contributeapierror.h"
#include "contribute/api/contributejson.h"
#include "contribute/api/urlsessioncontributeapi.h"
#include "contribute/records/contributesummary.h"
#include "core/waitfortask.h"
#include "positioning/gzip.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Builds the uncompressed body of one chunk; the callers gzip it before the upload. Session and
// seq stand inside the body as well as in the putChunk call, so a test can make the two disagree.
QByteArray chunkJson(const QString &session, qint64 seq, int taps)
{
    QJsonArray tapRecords;
    // A tap is a pair of 1.7e9 + i and i: taps = 2 gives [1700000000, 0] and [1700000001, 1]. With
    // taps = 0 the array is still sent, but empty.
    for (int i = 0; i < taps; ++i)
        tapRecords.append(QJsonArray { 1.7e9 + i, i });
    return QJsonDocument(QJsonObject { { "session_id", session }, { "seq", seq }, { "taps", tapRecords } })
        .toJson(QJsonDocument::Compact);
}

// Runs the task to its end and turns the outcome into a number, so a refusal fits into one
// comparison. 200 stands for "no ContributeAPIError was thrown": the task's result is dropped, and
// an exception of another type passes on to the caller.
template <typename T> int statusOf(QCoro::Task<T> task)
{
    try {
        // QCoro tasks can be moved but not copied, so the parameter has to be handed on with
        // std::move.
        waitForTask(std::move(task));
    } catch (const ContributeAPIError &error) {
        return error.status();
    }
    return 200;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so a test starts
// with a new server and a new client. Sessions are therefore created inside the test that uses
// them, and switches need no resetting at its end.
class TestContributeRoutes : public QObject
{
    Q_OBJECT

    std::optional<DevServerThread> m_server;
    // Shared, because the free helpers such as fetchCoverage and postTourFeedback take the client
    // as an argument. Declared after m_server, so plain destruction also drops the client first.
    std::shared_ptr<URLSessionContributeAPI> m_api;

private slots:
    void init()
    {
        // The server comes first: its admin secret and base URL are needed to build the client.
        m_server.emplace();
        const QByteArray secret = m_server->adminSecret();
        // The header callback captures the secret by value, so it does not reach back into the
        // server object when it is called.
        m_api = std::make_shared<URLSessionContributeAPI>(m_server->baseURL(), [secret] {
            return ContributeAPI::Headers { { kAdminSecretHeader, secret } };
        });
    }
    void cleanup()
    {
        // The client goes before the server it talks to.
        m_api.reset();
        m_server.reset();
    }

    void oneLevelPlan()
    {
        ContributeAPI::PlanRequest request;
        // With neither levelOverride nor toLevel set, the plan has to come out as a single leg.
        request.minutes = 6;
        const auto plan = waitForTask(m_api->planMission(request));
        // An answer may carry a message in place of a mission; it becomes the failure text, and
        // the dereference below is reached only with a mission.
        QVERIFY2(plan.mission, qPrintable(plan.message.value_or("")));
        const ContributeMission &walk = *plan.mission;
        QVERIFY(walk.checkpoints.size() >= 2);
        QCOMPARE(walk.buildingCode("main"), QStringLiteral("HG"));
        QVERIFY(walk.originLon && walk.originLat);
        QCOMPARE(walk.legs.size(), size_t(1));
        // Stops in walking order: their places along the route grow.
        for (size_t i = 1; i < walk.checkpointS.size(); ++i)
            QVERIFY(walk.checkpointS[i] > walk.checkpointS[i - 1]);
        // A stop needs a label of its own rather than the "Checkpoint" kind, an edge and a place
        // to stop at. Its x and y must lie less than 10 from the route, which fails if stops and
        // route use different coordinate frames.
        for (const ContributeCheckpoint &stop : walk.checkpoints) {
            QVERIFY(!stop.label.startsWith("Checkpoint"));
            QVERIFY(stop.edgeId);
            QVERIFY(stop.stopAt);
            QVERIFY(walk.route.project(stop.x, stop.y, 0).distance < 10);
        }
    }

    void twoLevelPlan()
    {
        // The level ids come from the coverage answer, so the test does not depend on particular
        // names.
        const FloorCoverage coverage = waitForTask(fetchCoverage("HG", m_api));
        QVERIFY(coverage.levels.size() >= 2);
        QVERIFY(coverage.autoLevel);
        // The first level must lie below its first transition target, since the instruction
        // checked further down says "up".
        const FloorCoverageLevel &ground = coverage.levels.front();
        QVERIFY(!ground.transitionsTo.isEmpty());
        ContributeAPI::PlanRequest request;
        request.levelOverride = ground.id;
        request.toLevel = ground.transitionsTo.front();
        request.minutes = 8;
        const auto plan = waitForTask(m_api->planMission(request));
        QVERIFY(plan.mission);
        const ContributeMission &walk = *plan.mission;
        QCOMPARE(walk.levelId, ground.id);
        QCOMPARE(walk.legs.size(), size_t(2));
        QCOMPARE(walk.legs[1].levelId, request.toLevel);
        // Finds the first stop that carries a floor change. The check against end() has to precede
        // the dereference that follows.
        const auto change = std::find_if(walk.checkpoints.begin(), walk.checkpoints.end(),
            [](const ContributeCheckpoint &stop) { return stop.floorChange.has_value(); });
        QVERIFY(change != walk.checkpoints.end());
        QCOMPARE(change->floorChange->toLevelId, *request.toLevel);
        QVERIFY(change->floorChange->instruction().startsWith("Take the stairs up to floor "));
        QVERIFY(std::any_of(walk.checkpoints.begin(), walk.checkpoints.end(),
            [&](const ContributeCheckpoint &stop) { return stop.levelId == request.toLevel; }));
        // Route filtered to the walk's own level.
        QCOMPARE(walk.route.points().size(), walk.legs[0].points.size());
    }

    // A blocked stop: the detour starts where the walker stands and goes on to the stops after
    // the blocked one; none when no stop lies beyond it or the stop is not in the walk.
    void detourFromTheBlockedStop_data()
    {
        // An index from the start, or from the end when negative: in a walk of 6 stops, 1 is the
        // second stop, -2 is index 4 and -1 is index 5.
        QTest::addColumn<int>("blocked");
        QTest::addColumn<bool>("known");
        QTest::newRow("second stop") << 1 << true;
        QTest::newRow("last but one") << -2 << true;
        QTest::newRow("last stop") << -1 << true;
        QTest::newRow("unknown stop") << 1 << false;
    }
    void detourFromTheBlockedStop()
    {
        QFETCH(int, blocked);
        QFETCH(bool, known);
        ContributeAPI::PlanRequest request;
        request.minutes = 6;
        const auto plan = waitForTask(m_api->planMission(request));
        QVERIFY(plan.mission);
        const ContributeMission &walk = *plan.mission;
        const int count = int(walk.checkpoints.size());
        // Four stops are the least that keep the rows apart: "second stop" is then index 1 and
        // "last but one" index 2. It also keeps index - 1 in range for the point before the
        // blocked stop.
        QVERIFY(count >= 4);
        const int index = blocked < 0 ? count + blocked : blocked;
        const ContributeCheckpoint &stop = walk.checkpoints[index];
        // Between the stop before the blocked one and the blocked one.
        const RoutePoint from
            = walk.route.pointAt((walk.checkpointS[index - 1] + walk.checkpointS[index]) / 2);
        // The report names the blocked edge and the walker's position. For the unknown row the
        // edge id is one that is not in the walk, while everything else stays valid, so the id
        // alone decides the answer.
        const CJSON answer = waitForTask(m_api->reportBlocked(QJsonObject { { "mission_id", walk.id },
            { "edge_id", known ? *stop.edgeId : QStringLiteral("door:nowhere") }, { "x", from.x },
            { "y", from.y }, { "level_id", walk.levelId }, { "reason", "locked_door" } }));

        QStringList expected;
        // The labels that must survive are those after the blocked stop: with 6 stops and index 4,
        // just that of index 5. The list stays empty for the last stop, where the loop starts at
        // count, and for an unknown one.
        for (int i = index + 1; known && i < count; ++i)
            expected << walk.checkpoints[i].label;
        const CJSON *mission = answer.member("mission");
        if (expected.isEmpty()) {
            QVERIFY(!mission);
            QCOMPARE(
                textOf(answer.member("message")).value_or(QString()), QStringLiteral("No detour found."));
            return;
        }
        QVERIFY(mission);
        // Decoded with the client's own parser, so the detour must be a complete mission and not
        // just a list of stops.
        const auto detour = ContributeMission::fromJson(*mission);
        QVERIFY(detour);
        QStringList labels;
        for (const ContributeCheckpoint &kept : detour->checkpoints)
            labels << kept.label;
        // Comparing whole lists checks number and order as well as the names.
        QCOMPARE(labels, expected);
        QCOMPARE(detour->levelId, walk.levelId);
        QCOMPARE(detour->route.points().front(), from);
        // Its first stop lies ahead along the corridor, where the walk had it.
        QVERIFY(detour->checkpointS.front() > 3);
        // The detour must be as long as what was left of the walk: if the walk measures 200 and
        // the walker stands at 50 along it, 150 is expected, give or take 0.01.
        QVERIFY(
            std::abs(detour->route.length() - (walk.route.length() - walk.route.project(from.x, from.y, 0).s))
            < 0.01);
    }

    // One session runs through the whole test, and the order counts: the refused uploads come
    // before the accepted ones, so the set of held chunks read afterwards also shows that a
    // refusal left nothing behind.
    void chunksAndSummary()
    {
        // The answer is the set of chunk numbers the server holds, empty for a new session.
        QCOMPARE(waitForTask(m_api->putSession("s-1", "walk-1", "QHV.HG.E", {})), std::set<qint64> {});
        QCOMPARE(statusOf(m_api->putChunk("s-1", 0, "not gzip")), 400);
        // Valid gzip and valid JSON, but an array where an object is needed.
        QCOMPARE(statusOf(m_api->putChunk("s-1", 0, Gzip::compress("[1]"))), 400);
        // The body names another session than the call.
        QCOMPARE(statusOf(m_api->putChunk("s-1", 0, Gzip::compress(chunkJson("other", 0, 1)))), 400);
        // The call says chunk 1, the body says chunk 0.
        QCOMPARE(statusOf(m_api->putChunk("s-1", 1, Gzip::compress(chunkJson("s-1", 0, 1)))), 400);
        // One byte over 8 MiB. The bytes are not gzip either, so 413 instead of 400 shows that the
        // size is judged first.
        QCOMPARE(statusOf(m_api->putChunk("s-1", 2, QByteArray(8 * 1024 * 1024 + 1, 'x'))), 413);
        waitForTask(m_api->putChunk("s-1", 0, Gzip::compress(chunkJson("s-1", 0, 3))));
        // The client must take this answer as success: an exception here would fail the test.
        waitForTask(m_api->putChunk("s-1", 0, Gzip::compress(chunkJson("s-1", 0, 3)))); // 409: held already
        waitForTask(m_api->putChunk("s-1", 1, Gzip::compress(chunkJson("s-1", 1, 2))));
        // Asking again with empty details returns the chunks held. Number 2 was used by the
        // oversized upload alone, so its absence shows that upload was not kept.
        QCOMPARE(waitForTask(m_api->putSession("s-1", {}, {}, {})), (std::set<qint64> { 0, 1 }));
        const CJSON answer = waitForTask(m_api->finishSession("s-1", QJsonObject { { "status", "done" } }));
        QCOMPARE(ContributeSummary::fromJson(answer).headline(),
            QStringLiteral("Great walk: 100 % usable, 40 m of new corridor."));

        // The hook shows the session as the server stored it, independent of what the client calls
        // returned.
        const auto hook = waitForTask(m_api->rawRequest("GET", "/__dev/contribute", std::nullopt, {}));
        const QJsonObject session = QJsonDocument::fromJson(hook.body)
                                        .object()
                                        .value("sessions")
                                        .toObject()
                                        .value("s-1")
                                        .toObject();
        // Chunk numbers are object keys here, hence strings. The repeated upload of chunk 0 added
        // no further entry.
        QCOMPARE(session.value("chunks").toObject().keys(), (QStringList { "0", "1" }));
        QCOMPARE(session.value("finishes").toArray().size(), 1);
        QCOMPARE(session.value("request").toObject().value("kind").toString(), QStringLiteral("walk"));
    }

    void switchesAndFeedback()
    {
        // The switches lie outside the contribution interface, so they are posted as raw JSON.
        // They must be set before the calls they steer.
        waitForTask(m_api->rawRequest("POST", "/__dev/contribute",
            QByteArray(R"({"plan": "message", "message": "Closed today", "think_polls": 1})"),
            { { "Content-Type", "application/json" } }));
        QCOMPARE(waitForTask(m_api->planMission({})).message, QStringLiteral("Closed today"));
        const auto id = waitForTask(postTourFeedback("walk-1", "Locked lab", 2, std::nullopt, m_api));
        QVERIFY(id);
        // The two polls depend on their order: think_polls is 1, so the first answers "thinking"
        // and the second "done".
        QCOMPARE(waitForTask(fetchTourFeedback("walk-1", *id, m_api)).member("status")->stringValue(),
            QStringLiteral("thinking"));
        QCOMPARE(waitForTask(fetchTourFeedback("walk-1", *id, m_api)).member("status")->stringValue(),
            QStringLiteral("done"));
        const auto rows = waitForTask(m_api->leaderboard());
        QVERIFY(!rows.empty());
        QCOMPARE(rows.front().rank, 1);
    }
};

// Starts a core application: the waits and the network get an event loop without a display. The
// moc include has to follow, as the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestContributeRoutes)
#include "tst_contributeroutes.moc"
