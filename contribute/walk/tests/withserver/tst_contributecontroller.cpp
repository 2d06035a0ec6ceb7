// SPDX-License-Identifier: MIT
// The walk controller against the dev server on loopback, on a manual clock, with a scripted
// pedometer and a synthetic camera: planning, stops, camera pairs, plates, detours, chunks,
// the finish and the free scan, each checked in the chunks the server decoded.
#include "contribute/api/urlsessioncontributeapi.h"
#include "contribute/ar/arassisttracker.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/contributecontroller.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "positioning/localframe.h"
#include "positioning/service/sensorrecorder.h"
#include "tools/devserver/devserverthread.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/scriptedmotionsensors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <deque>

using namespace qvn;
using namespace qvn::dev;
using Phase = ContributeController::Phase;

namespace {

// The level of the corridor missions, the position snapshots and the free scans, so that a
// record's level can be compared with what was put in.
const QString kLevel = QStringLiteral("QHV.HG.E");

/// A walk east along y = 0 from x = 0 to `length`, one stop at each position; stop k is room
/// "E k" with the room "E 9k" passed 2 m after the previous stop on its left.
QJsonObject corridorMission(const QString &id, const QList<double> &stops, double length = 40)
{
    QJsonArray checkpoints;
    for (qsizetype k = 0; k < stops.size(); ++k) {
        // The label carries a note in brackets while the plates in the tests read "E 1" or "e-1",
        // so a plate matches its stop only if both are brought to one form first.
        QJsonObject stop { { "i", k }, { "x", stops[k] }, { "y", 0 },
            { "label", QStringLiteral("E %1 (Lab)").arg(k) },
            { "left_rooms",
                QJsonArray { QJsonObject { { "room", QStringLiteral("E 9%1").arg(k) }, { "at_m", 2 } } } } };
        // Stop 1 alone has no edge, which lets a report about it show a null edge_id.
        if (k != 1)
            stop.insert("edge_id", QStringLiteral("edge-%1").arg(k));
        checkpoints.append(stop);
    }
    // The route's end does not depend on the stops: with the default length it goes on to 40 m
    // even when the last stop is at 15, and a detour's message names those 40 m.
    return { { "id", id }, { "level_id", kLevel }, { "checkpoints", checkpoints },
        { "route", QJsonArray { QJsonArray { 0, 0 }, QJsonArray { length, 0 } } } };
}

/// The dev server, with plan and blocked answers a test may put in front of it.
class ScriptedAPI : public ContributeAPI
{
public:
    // Whatever is not scripted goes on to the real server, without extra headers.
    explicit ScriptedAPI(const QUrl &base)
        : m_inner(base, [] { return Headers {}; })
    {
    }
    std::deque<QJsonObject> plans; ///< answered in turn instead of the server's plan
    std::deque<QJsonObject> blocked; ///< likewise for blocked reports
    // Bodies are noted before the choice between a scripted answer and the server's, so the count
    // covers both kinds and shows when no request was sent at all.
    QList<QJsonObject> planBodies;
    QList<QJsonObject> reports;

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers) override
    {
        // A request without a body is treated as an empty object, so the log stays usable for it.
        const QJsonObject sent = body ? QJsonDocument::fromJson(*body).object() : QJsonObject();
        // A scripted answer is used up by one request. Once the queue is empty the same path
        // reaches the server again, which the tests of held answers and of the server's own plan
        // mode rely on.
        if (path == u"/api/v2/missions/plan") {
            planBodies.append(sent);
            if (!plans.empty())
                co_return canned(plans);
        }
        if (path == u"/api/v2/blocked") {
            reports.append(sent);
            if (!blocked.empty())
                co_return canned(blocked);
        }
        co_return co_await m_inner.rawRequest(method, path, body, headers);
    }

private:
    static Answer canned(std::deque<QJsonObject> &queue)
    {
        // The object is copied before the pop, which would destroy it in the queue. The queue must
        // not be empty; both callers check that first.
        const QJsonObject answer = queue.front();
        queue.pop_front();
        return { QJsonDocument(answer).toJson(QJsonDocument::Compact), 200 };
    }
    URLSessionContributeAPI m_inner;
};

// One controller with its fakes around it. Tests script the answers in `api`, move the walker with
// `walk`, and end with `settle` before they look at what the server stored. Time passes only when
// the clock is advanced, so timers and retries run at known moments.
struct Rig
{
    explicit Rig(DevServerThread &server, bool camera = false, double cameraStartsAfter = 0)
        : api(std::make_shared<ScriptedAPI>(server.baseURL()))
        , settings(dir.filePath(QStringLiteral("settings.ini")))
        , uploader(clock, dir.filePath(QStringLiteral("upload")))
    {
        ContributeController::Deps deps;
        deps.api = api;
        deps.makeRecorder = [this] {
            // The recorder owns what these factories make; the rig keeps only plain pointers to
            // script them. `location` and `motion` are null until the recorder has called the
            // factories and are valid only while it keeps the objects.
            auto locations = [this] {
                auto manager = std::make_unique<qvn::testing::FakeLocationManager>();
                location = manager.get();
                return std::unique_ptr<LocationManager>(std::move(manager));
            };
            auto sensors = [this] {
                auto made = std::make_unique<qvn::testing::ScriptedMotionSensors>(clock);
                motion = made.get();
                return std::unique_ptr<MotionSensors>(std::move(made));
            };
            return std::make_unique<SensorRecorder>(locations, sensors);
        };
        // `camera` and the start delay are copied because the factory runs after the constructor's
        // arguments may be gone. Without a camera the session is an unsupported one, so walks run
        // on steps alone.
        deps.makeArSession = [this, camera, cameraStartsAfter]() -> std::unique_ptr<ArSession> {
            if (!camera)
                return std::make_unique<UnsupportedArSession>();
            // The camera walks north in its own frame as the pedometer walks east on the map.
            SyntheticArScene scene = SyntheticArScene::corridorWalk();
            // Two walls 1.4 m either side of the camera's line, from 5 m behind its start to 80 m
            // ahead. That is longer than any route here, so there are walls beside the camera all
            // the way.
            scene.walls = { { { -1.4, 5 }, { -1.4, -80 } }, { { 1.4, 5 }, { 1.4, -80 } } };
            // For this long the camera runs but reports limited tracking, so a stop confirmed
            // meanwhile has no usable pose to pair with.
            if (cameraStartsAfter > 0)
                scene.tracking
                    = { { 0, cameraStartsAfter, ArTrackingState::Limited, ArTrackingReason::Initializing } };
            // The script holds its own share of the counter and ignores the time it is given: the
            // pose depends on the metres walked alone, so after 10 m the camera is at z = −10. The
            // counter is atomic because the session may read it off the test's thread.
            scene.track = [walked = walked](double) {
                return SyntheticCameraPose { { 0, 1.4f, float(-walked->load()) }, 0, -0.12f };
            };
            return std::make_unique<SyntheticArSession>(clock, scene);
        };
        // The recognizer finds no text in any frame, so plates enter only through a test's own
        // `handlePlate` calls.
        deps.recognizer = std::make_shared<FixtureTextRecognizer>(QList<RecognizedLine> {});
        deps.uploader = &uploader;
        deps.feedback = &feedback;
        deps.clock = &clock;
        deps.settings = &settings;
        deps.defaultBuilding = QStringLiteral("HG");
        // The codes are deliberately out of order; `freshController` expects them back sorted.
        deps.campusBuildingCodes = { QStringLiteral("MA"), QStringLiteral("HG"), QStringLiteral("EW") };
        controller = std::make_unique<ContributeController>(std::move(deps));
    }

    /// Lets the event loop and the camera's queue catch up.
    void turn()
    {
        // The cast gives null for the unsupported session, which has nothing to drain. The order
        // follows the data: first the frames the session still has queued, then the tracker's work
        // on them, then the events these leave for this thread. A check made before all three
        // might see the state of an earlier step.
        if (auto *session = dynamic_cast<SyntheticArSession *>(&controller->arSession()))
            session->drain();
        controller->ar().drainQueue();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    /// Walks `metres` (steps and camera) over `seconds` of clock time, in 0.25 s slices.
    void walk(double metres, double seconds = 1)
    {
        // The slice count is rounded down but is at least one. `walk(4)` makes four slices of 1 m
        // and 0.25 s, and `walk(0.0, 0.5)` makes two without any movement, which just lets time
        // pass.
        const int slices = std::max(1, int(seconds / 0.25));
        for (int k = 0; k < slices; ++k) {
            // Camera and steps move before the clock does, so timers and frames that come due in
            // this slice see the new position. The separate load and store suffice because only
            // this function writes the counter.
            walked->store(walked->load() + metres / slices);
            motion->walk(metres / slices);
            clock.advance(seconds / slices);
            turn();
        }
    }

    /// Walks to the current stop by the controller's own count.
    void walkToStop(double seconds = 2)
    {
        // The controller counts from its last anchor, which a tap moves to the stop even when the
        // walker is short of it. After a tap 6 m before the stop at 10, the way to the one at 20
        // is therefore 10 m, not 16. Needs at least one anchor and a count that has not passed the
        // stop.
        const double left = controller->nextCheckpointS()
            - (controller->anchors().back().s + controller->distanceSinceAnchor());
        walk(left, seconds);
    }

    QCoro::Task<> plan(std::optional<QString> level = std::nullopt) { return controller->planWalk(level); }

    /// Runs a controller task to its end.
    bool await(QCoro::Task<> task)
    {
        // The lambda captures nothing and takes the task and the flag's address as parameters,
        // because a coroutine keeps its parameters in its frame, while captures would die with the
        // temporary lambda at the first suspension.
        bool done = false;
        detach([](QCoro::Task<> t, bool *d) -> QCoro::Task<> {
            co_await std::move(t);
            *d = true;
        }(std::move(task), &done));
        // False means the wait was given up before the task ended.
        return processUntil([&] { return done; });
    }

    /// Lets uploads run until `done` (by default: the finish's upload has ended), moving the
    /// clock on by half a second whenever nothing else happens: once what is due has run and
    /// the uploader rests, all that is left waits on the clock (its retries, the finish's
    /// passes and deadline), so the round ends without waiting in wall time.
    bool settle(std::function<bool()> done = {})
    {
        // The phase alone is not enough: the walk can be finished while the uploader still sends
        // in the background.
        if (!done)
            done = [this] { return controller->phase() != Phase::finishing && !uploader.busy(); };
        // At most 100 rounds of half a second, so a condition that does not come true costs 50 s
        // of clock time and then gives false.
        for (int round = 0; round < 100; ++round) {
            QCoreApplication::processEvents();
            // Network answers come in real time, so the uploader gets a real wait before the clock
            // moves. Advancing at once could run into deadlines while an answer is still on its
            // way.
            processUntil([&] { return done() || !uploader.busy(); }, 1000);
            if (done())
                return true;
            clock.advance(0.5);
        }
        return false;
    }

    // Declared before `settings` and `uploader`, whose paths are built from it in the constructor,
    // and so also removed after both are gone.
    QTemporaryDir dir;
    ManualClock clock { 1.8e9 };
    std::shared_ptr<ScriptedAPI> api;
    AppSettings settings;
    RecordingFeedback feedback;
    ChunkUploader uploader;
    std::shared_ptr<std::atomic<double>> walked = std::make_shared<std::atomic<double>>(0);
    qvn::testing::FakeLocationManager *location = nullptr;
    qvn::testing::ScriptedMotionSensors *motion = nullptr;
    // Declared last so that it is destroyed first: it holds plain pointers to the clock, settings,
    // feedback and uploader, which must all outlive it.
    std::unique_ptr<ContributeController> controller;
};

// Without a confidence the reading is still accepted; the record then shows 0.5, as `doorPlates`
// expects.
PlateOCR::Reading plate(const QString &room, std::optional<double> confidence = std::nullopt)
{
    PlateOCR::Reading reading;
    reading.room = room;
    reading.confidence = confidence;
    return reading;
}

} // namespace

// All tests share one server thread, while each builds its own rig. The checks go by session id
// and read what the server decoded, not what the controller believes it sent.
class TestContributeController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevServerThread> m_server;

    // The server works on its own thread, so the session is copied out under the lock and read
    // without it. An unknown id gives an empty session, which lets callers poll until something
    // arrives.
    DevContributeSession stored(const QString &id)
    {
        QMutexLocker lock(&m_server->server().state().mutex);
        return m_server->server().state().contribute.sessions.value(id);
    }
    QStringList storedIds()
    {
        QMutexLocker lock(&m_server->server().state().mutex);
        return m_server->server().state().contribute.sessions.keys();
    }
    /// Every record of `stream` over a session's chunks, in chunk order.
    QJsonArray records(const QString &session, const char *stream)
    {
        QJsonArray out;
        // `chunks` is a member of the temporary session, so the loop keeps the whole copy alive
        // while it runs. A chunk without this stream gives an empty array and adds nothing.
        for (const QJsonObject &chunk : stored(session).chunks) {
            for (const QJsonValue &record : chunk.value(QLatin1String(stream)).toArray())
                out.append(record);
        }
        return out;
    }

private slots:
    void initTestCase() { m_server = std::make_unique<DevServerThread>(); }

    void init()
    {
        // Runs before every test and every data row, so no row reads the sessions of the one
        // before. Tests that set faults or hold answers take those back themselves.
        QMutexLocker lock(&m_server->server().state().mutex);
        m_server->server().state().contribute.reset();
    }

    void freshController()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        QCOMPARE(c.phase(), Phase::idle);
        QCOMPARE(c.minutes(), 5);
        QVERIFY(c.lidarEnabled());
        QCOMPARE(c.floorChoice(), QStringLiteral("auto"));
        QCOMPARE(c.hapticFiredFor(), -1);
        QCOMPARE(c.nextCheckpointS(), 0.0);
        QVERIFY(!c.currentCheckpoint());
        QCOMPARE(c.positionEstimate(), (RoutePoint { 0, 0 }));
        // "badge_only" is the raw name of `staffOnly`, so the two spellings must be mapped
        // explicitly. The lookup is case-sensitive: a capital B gives no reason at all.
        QCOMPARE(ContributeController::blockReasonFromRaw(QStringLiteral("badge_only")),
            ContributeController::BlockReason::staffOnly);
        QVERIFY(!ContributeController::blockReasonFromRaw(QStringLiteral("Badge_only")));
        QCOMPARE(c.ocrCodeList(), (QStringList { "EW", "HG", "MA" }));
    }

    void planBodies_data()
    {
        // An empty `given` or `snapshotLevel` means there is none. The last three columns say
        // whether the body may contain the key at all.
        QTest::addColumn<QString>("floorChoice");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("snapshotLevel");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("near");
        QTest::addColumn<bool>("coordinate");
        QTest::addColumn<bool>("toLevel");
        QTest::newRow("auto: snapshot and fix") << "auto"
                                                << "" << kLevel << kLevel << true << true << true;
        QTest::newRow("auto, no snapshot: the GPS fix") << "auto"
                                                        << ""
                                                        << ""
                                                        << "auto" << false << true << true;
        // The snapshot's position belongs to another floor, so neither it nor the GPS position is
        // sent, although both are there.
        QTest::newRow("chosen floor drops another floor's snapshot")
            << "QHV.HG.1"
            << "" << kLevel << "QHV.HG.1" << false << false << true;
        QTest::newRow("chosen floor keeps its own snapshot")
            << kLevel << "" << kLevel << kLevel << true << true << true;
        // An explicit level wins over the floor choices: the chosen target floor is left out even
        // though it is set in every row.
        QTest::newRow("given level ignores floorTo") << "auto"
                                                     << "QHV.HG.2"
                                                     << ""
                                                     << "QHV.HG.2" << false << false << false;
    }

    void planBodies()
    {
        QFETCH(QString, floorChoice);
        QFETCH(QString, given);
        QFETCH(QString, snapshotLevel);
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        c.setFloorChoice(floorChoice);
        c.setFloorTo(QStringLiteral("QHV.HG.1"));
        if (!snapshotLevel.isEmpty())
            c.setPositionSource([=] { return PositionSnapshot { snapshotLevel, 3, 4, 8.1, 49.2, 6 }; });
        // The recorder runs before any walk so that the GPS position has somewhere to go. It is
        // given in every row, so a body without a coordinate shows that it was left out by choice.
        rig.controller->recorder().start(false);
        rig.location->fix(49.1, 8.2, 12, rig.clock.now());
        // No plan is scripted, so this goes to the server itself and its answer has to lead to the
        // ready phase.
        QVERIFY(rig.await(c.planWalk(given.isEmpty() ? std::nullopt : std::optional(given))));
        QCOMPARE(rig.api->planBodies.size(), 1);
        const QJsonObject body = rig.api->planBodies.first();
        QTEST(body.value("level").toString(), "level");
        QTEST(body.contains("near"), "near");
        QTEST(body.contains("lat"), "coordinate");
        QTEST(body.contains("to_level"), "toLevel");
        QCOMPARE(body.value("minutes").toInt(), 5);
        QVERIFY2(c.phase() == Phase::ready, qPrintable(c.message().value_or(QString())));
    }

    void firstStopNearTheStart_data()
    {
        // The rows put the limit for "already there" between 2.4 and 3.0 m from the route's start.
        QTest::addColumn<double>("firstS");
        QTest::addColumn<qint64>("nextIndex");
        QTest::newRow("2.4 m: confirmed at once") << 2.4 << qint64(1);
        QTest::newRow("3.0 m: walked to") << 3.0 << qint64(0);
    }

    void firstStopNearTheStart()
    {
        QFETCH(double, firstS);
        QFETCH(qint64, nextIndex);
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { firstS, 20, 30 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        c.startWalk(); // once only
        QCOMPARE(c.phase(), Phase::recording);
        QCOMPARE(c.nextIndex(), nextIndex);
        const QString session = *c.sessionId();
        // The id is a UUID in its usual text form, 32 hex digits and 4 hyphens, and must be in
        // lower case.
        QCOMPARE(session, session.toLower());
        QCOMPARE(session.size(), 36);
        // The records can be read only once the chunk has been uploaded, so the walk is ended
        // early and settled first.
        c.finish(QStringLiteral("aborted"));
        QVERIFY(rig.settle());
        const QJsonArray taps = records(session, "taps");
        const QJsonArray guidance = records(session, "guidance");
        // A tap is [time, stop, "cp"], with more fields only if something suggested it. In a
        // guidance record field 2 is the stop and field 3 the length of the leg to it, here 3 m
        // from the route's start to the first stop.
        if (nextIndex == 1) {
            QCOMPARE(taps.size(), 1);
            QCOMPARE(taps[0].toArray().size(), 3);
            QCOMPARE(taps[0][1].toInt(), 0);
            QCOMPARE(guidance[0][2].toInt(), 1); // the guidance is for the next stop
        } else {
            QVERIFY(taps.isEmpty());
            QCOMPARE(guidance.size(), 1);
            QCOMPARE(guidance[0][2].toInt(), 0);
            QCOMPARE(guidance[0][3].toDouble(), 3.0);
        }
    }

    // A plan asked for while a walk records is not taken: the walk would lose its mission
    // while its sensors and session run on.
    void noPlanDuringARecording()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        // This answer must stay in the queue. The single plan body below shows that the second
        // request was refused before anything was sent, not just that its answer was ignored.
        rig.api->plans.push_back({ { "mission", corridorMission("m2", { 0, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        QCOMPARE(c.phase(), Phase::recording);
        QCOMPARE(c.missionId(), QStringLiteral("m1"));
        QCOMPARE(rig.api->planBodies.size(), 1);
    }

    void stopsAndTheirRecords()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20, 30 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        const QString session = *c.sessionId();
        c.undoLastCheckpoint(); // the start's stop cannot be taken back
        // The first stop lies at the route's start and is confirmed by `startWalk` itself, so the
        // walk begins with stop 1 as the current one and the undo leaves that as it is.
        QCOMPARE(c.nextIndex(), qint64(1));

        rig.walk(4); // 6 m before stop 1: a hand tap without the arrival suggestion
        QVERIFY(!c.suggestsArrival());
        c.confirmCheckpoint();
        rig.walkToStop(); // at stop 2: suggested by the steps
        QVERIFY(c.suggestsArrival());
        c.confirmCheckpoint();
        c.undoLastCheckpoint();
        QCOMPARE(c.nextIndex(), qint64(2));
        // Two taps remain after the undo: the start's stop and stop 1.
        QCOMPARE(c.tappedCount(), qint64(2));
        c.skipCheckpoint();
        QCOMPARE(c.skippedCount(), qint64(1));
        c.undoLastCheckpoint(); // a skip taken back lowers the skips, not the taps
        QCOMPARE(c.skippedCount(), qint64(0));
        QCOMPARE(c.tappedCount(), qint64(2));
        QCOMPARE(c.anchors().size(), size_t(3));
        c.skipCheckpoint();
        c.confirmCheckpoint(); // the last stop finishes the walk
        QCOMPARE(c.phase(), Phase::finishing);
        QVERIFY(rig.settle());
        QCOMPARE(c.phase(), Phase::finished);
        QVERIFY(!c.summaryHeadline().isEmpty());
        // The upload went through completely, so there is a headline and nothing left to explain.
        QVERIFY(!c.summaryNote());

        // The time in front of each tap is removed so that the rest can be compared as text.
        QStringList shapes;
        for (const QJsonValue &tap : records(session, "taps")) {
            QJsonArray fields = tap.toArray();
            fields.removeFirst();
            shapes.append(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        }
        // Nothing is deleted from the record: an undo is an entry of its own with index −1 after
        // the one it takes back. Only the tap at stop 2 has a suggestion, since the one at stop 1
        // came 6 m early. That makes the eight taps the finish repeats below.
        QCOMPARE(shapes,
            (QStringList { R"([0,"cp"])", R"([1,"cp"])", R"([2,"cp","sugg","steps"])", R"([-1,"undo"])",
                R"([2,"skip"])", R"([-1,"undo"])", R"([2,"skip"])", R"([3,"cp"])" }));
        const DevContributeSession server = stored(session);
        // The chunks are sorted by number, and the last one carries the finish. The separate
        // finish request repeats taps and chunk count, so the server can tell whether it has
        // everything.
        const QJsonObject last = server.chunks.last();
        QCOMPARE(last.value("finish").toObject().value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(server.finishes.size(), 1);
        const QJsonObject body = server.finishes.first();
        QCOMPARE(body.value("taps").toArray().size(), 8);
        QCOMPARE(body.value("chunk_count").toInt(), server.chunks.size());
        QCOMPARE(body.value("mission_id").toString(), QStringLiteral("m1"));
        QStringList legs;
        // Written as "stop:leg length". A skip also moves the start of the leg: after stop 2 is
        // skipped the leg to stop 3 is 30 − 20 = 10 m, not 20.
        for (const QJsonValue &g : records(session, "guidance"))
            legs.append(QStringLiteral("%1:%2").arg(g[2].toInt()).arg(g[3].toDouble()));
        // After the undo the leg to stop 2 counts from stop 1 again.
        QCOMPARE(legs, (QStringList { "1:10", "2:10", "3:10", "2:10", "3:10", "2:10", "3:10" }));
        const QJsonObject meta = server.chunks.first().value("meta").toObject();
        QCOMPARE(meta.value("kind").toString(), QStringLiteral("walk"));
        QCOMPARE(meta.value("mission_id").toString(), QStringLiteral("m1"));
        QCOMPARE(meta.value("level_id").toString(), kLevel);
        QCOMPARE(meta.value("carry").toString(), QStringLiteral("hand"));
        QCOMPARE(meta.value("os").toString(), QSysInfo::productType() + u' ' + QSysInfo::productVersion());
        QCOMPARE(meta.value("minutes").toInt(), 5);
        // LiDAR is switched on by default, but without a supported camera the walk must not claim
        // to have used it.
        QVERIFY(!meta.value("arkit").toBool() && !meta.value("lidar").toBool());
        QVERIFY(meta.contains("step_free") && meta.contains("ar_view") && meta.contains("app_version"));
        // As many as there are "cp" records, for stops 0 to 3; the skips and undos add none.
        QCOMPARE(rig.feedback.log().count(QStringLiteral("notify success")), 4);
    }

    void approachHapticOncePerStop()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20, 30 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        rig.walk(9); // within 2 m of stop 1
        // A repeated check near the stop would show up as more impacts during these 60 turns; the
        // count has to stay at one.
        for (int k = 0; k < 60; ++k)
            rig.walk(0.0, 1); // a minute near the stop
        QCOMPARE(rig.feedback.log().count(QStringLiteral("impact light")), 1);
        c.confirmCheckpoint();
        // The count starts again at stop 1, so these 9 m lead to 19, again 1 m before a stop.
        rig.walk(9);
        QCOMPARE(rig.feedback.log().count(QStringLiteral("impact light")), 2);
        c.confirmCheckpoint();
        c.undoLastCheckpoint();
        rig.walk(0.1);
        QCOMPARE(rig.feedback.log().count(QStringLiteral("impact light")), 3);
    }

    void doorPlates()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        // Plates confirm stops only with this setting on; it has to be set before the readings
        // come in.
        rig.settings.setValue(QString::fromLatin1(ContributeController::kAutoConfirm), true);
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 12, 24, 36 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        const QString session = *c.sessionId();
        const double t = rig.clock.now();
        rig.walk(1);
        // Recorded as an anchor for stop 1 all the same, though it is too far away to confirm the
        // stop.
        c.handlePlate(plate(QStringLiteral("e-1")), t); // stop 1's own plate, 11 m away: no tap
        c.handlePlate(plate(QStringLiteral("E 91"), 0.9), t); // a passing room
        c.handlePlate(plate(QStringLiteral("E91")), t); // the same room again on this stretch
        c.handlePlate(plate(QStringLiteral("E 55"), 0.3), t); // too unsure
        QCOMPARE(c.nextIndex(), qint64(1));
        // 1 + 8.5 = 9.5 m of 12, so the plate is read 2.5 m before the stop, near enough to
        // confirm it.
        rig.walk(8.5);
        c.handlePlate(plate(QStringLiteral("E 1")), t); // 2.5 m before: confirmed by the plate
        QCOMPARE(c.nextIndex(), qint64(2));
        QCOMPARE(c.lastPlate(), QStringLiteral("E 1"));
        rig.walk(1);
        // The stretch now leads to stop 2, whose passing room is E 92; the rooms of the stretch
        // before no longer count.
        c.handlePlate(plate(QStringLiteral("E 91")), t); // nothing: not a room of this stretch
        c.handlePlate(plate(QStringLiteral("E 92")), t);
        // The two walks since the last tap take 1 s each and lead to 12 + 11 = 23, 1 m before stop
        // 2. A plate may confirm this soon, while the camera alone must wait longer, as
        // `cameraConfirms` shows.
        rig.walk(10);
        c.handlePlate(plate(QStringLiteral("E 2")), t); // 2 s after the last tap: confirmed
        c.finish(QStringLiteral("aborted"));
        QVERIFY(rig.settle());
        QStringList anchors;
        for (const QJsonValue &a : records(session, "ocr_anchors"))
            anchors.append(QStringLiteral("%1 %2 %3 %4")
                               .arg(a[1].toString())
                               .arg(a[5].toDouble())
                               .arg(a[6].toInt())
                               .arg(a[7].toDouble()));
        // Eight readings give five anchors: the repeated E91, the unsure E 55 and the late E 91
        // leave none. The first number is 2 for the stop's plate seen from afar, 0.5 where the
        // plate confirmed the stop and 1.5 for a passing room; the second is the stop, or −1 for a
        // room that is none.
        QCOMPARE(anchors,
            (QStringList {
                "e-1 2 1 0.5", "E 91 1.5 -1 0.9", "E 1 0.5 1 0.5", "E 92 1.5 -1 0.5", "E 2 0.5 2 0.5" }));
        // Entry 0 is the start's stop, so the two confirmed by plates follow at 1 and 2.
        const QJsonArray taps = records(session, "taps");
        QCOMPARE(taps[1].toArray(), (QJsonArray { taps[1][0], 1, "cp", "auto", "ocr" }));
        QCOMPARE(taps[2].toArray(), (QJsonArray { taps[2][0], 2, "cp", "auto", "ocr" }));
    }

    void cameraPairs()
    {
        Rig rig(*m_server, true);
        ContributeController &c = *rig.controller;
        // Set before the walk starts, so that the camera runs from the first stop on and that stop
        // can give a pair.
        c.setArEnabled(true);
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20, 30, 40 }, 50) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        QVERIFY(c.ar().running());
        QVERIFY(c.hasPendingAnchor()); // stop 0 confirmed before the camera tracked
        // Two short turns without movement are enough for frames to arrive. The waiting pair is
        // then completed with the walker still at the stop.
        rig.walk(0.0, 0.5);
        QVERIFY(c.cameraTracks());
        QVERIFY(!c.hasPendingAnchor());
        QCOMPARE(c.aligner().anchors().size(), size_t(1));
        rig.walkToStop(3);
        c.confirmCheckpoint();
        QCOMPARE(c.aligner().anchors().size(), size_t(2));
        QCOMPARE(c.alignment()->anchors, 2);
        // The camera has gone to z = −10 in its own frame while the walk leads east. Only a fit
        // that turns north onto east puts it at (10, 0), here within 5 cm. Two pairs are the least
        // that can settle this turn.
        const RoutePoint at = *c.arMapPosition();
        QVERIFY2(std::hypot(at.x - 10, at.y) < 0.05, qPrintable(QStringLiteral("%1 %2").arg(at.x).arg(at.y)));
        rig.walkToStop(3);
        c.confirmCheckpoint(); // a mistaken confirmation…
        QCOMPARE(c.aligner().anchors().size(), size_t(3));
        c.undoLastCheckpoint(); // …no longer steers the fit
        QCOMPARE(c.aligner().anchors().size(), size_t(2));
        // The undo takes back the tap and its pair together, so the count is the start's stop and
        // stop 1 again.
        QCOMPARE(c.tappedCount(), qint64(2));
        const QString session = *c.sessionId();
        // Camera, pairs and AR view are gone at once, before any upload has run, so a walk started
        // next cannot inherit them.
        c.finish(QStringLiteral("aborted"));
        QVERIFY(!c.ar().running());
        QVERIFY(c.aligner().anchors().empty());
        QVERIFY(!c.arViewOn());
        QVERIFY(rig.settle());
        const QJsonArray taps = records(session, "taps");
        // With the camera aligned, the suggestion at stop 1 is credited to it and not to the
        // steps, which had reached the stop as well.
        QCOMPARE(taps[1].toArray(), (QJsonArray { taps[1][0], 1, "cp", "sugg", "ar" }));
        QVERIFY(!records(session, "arkit_pose").isEmpty());
        QVERIFY(!records(session, "walls").isEmpty());
        const QJsonObject meta = stored(session).chunks.first().value("meta").toObject();
        // The same walk without a camera is marked "hand"; filming means the phone is held tilted.
        QCOMPARE(meta.value("carry").toString(), QStringLiteral("hand-tilted"));
        QVERIFY(meta.value("arkit").toBool() && meta.value("lidar").toBool());
    }

    void pendingPair_data()
    {
        QTest::addColumn<double>("startsAfter");
        QTest::addColumn<int>("pairs");
        // The rows lie on both sides of the time a confirmed stop waits for the camera. After that
        // the walker may have moved on, and the pose would no longer belong to the stop.
        QTest::newRow("tracking after 19 s: paired") << 19.0 << 1;
        QTest::newRow("tracking after 21 s: dropped") << 21.0 << 0;
    }

    void pendingPair()
    {
        QFETCH(double, startsAfter);
        Rig rig(*m_server, true, startsAfter);
        ContributeController &c = *rig.controller;
        c.setArEnabled(true);
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk(); // stop 0 confirmed while the camera starts up
        QVERIFY(c.hasPendingAnchor());
        // Half a second longer than the start-up: 19.5 or 21.5 s in all, so tracking has just
        // begun when the loop ends.
        for (double t = 0; t < startsAfter + 0.5; t += 0.5)
            rig.walk(0.0, 0.5);
        QVERIFY(c.cameraTracks());
        // Nothing is left waiting in either row, so only the number of pairs tells whether the
        // stop was used or dropped.
        QVERIFY(!c.hasPendingAnchor());
        QTEST(int(c.aligner().anchors().size()), "pairs");
    }

    void cameraConfirms_data()
    {
        QTest::addColumn<bool>("floorChange");
        QTest::addColumn<double>("secondsSinceTap");
        QTest::addColumn<bool>("twoPairs");
        QTest::addColumn<bool>("confirms");
        // The first row is the one case that confirms. Each other row changes a single condition,
        // so a failure names the rule that broke.
        QTest::newRow("at the stop, two pairs") << false << 4.0 << true << true;
        QTest::newRow("a floor change at the stop") << true << 4.0 << true << false;
        QTest::newRow("within 3 s of the last tap") << false << 2.0 << true << false;
        QTest::newRow("one pair only") << false << 4.0 << false << false;
    }

    void cameraConfirms()
    {
        QFETCH(bool, floorChange);
        QFETCH(double, secondsSinceTap);
        QFETCH(bool, twoPairs);
        QFETCH(bool, confirms);
        Rig rig(*m_server, true);
        ContributeController &c = *rig.controller;
        c.setArEnabled(true);
        rig.settings.setValue(QString::fromLatin1(ContributeController::kAutoConfirm), true);
        QJsonObject mission = corridorMission("m1", { 0, 10, 20 });
        if (floorChange) {
            // Qt's JSON values are copies, so the changed stop has to be put back into the array
            // and the array into the mission.
            QJsonArray stops = mission.value("checkpoints").toArray();
            QJsonObject third = stops[2].toObject();
            third.insert("floor_change", QJsonObject { { "to", "QHV.HG.1" } });
            stops[2] = third;
            mission.insert("checkpoints", stops);
        }
        rig.api->plans.push_back({ { "mission", mission } });
        QVERIFY(rig.await(rig.plan()));
        // Without the camera the start's stop leaves nothing to pair. Switching the view on after
        // the start brings the camera in for stop 1 only, which gives exactly one pair there.
        if (!twoPairs)
            c.setArEnabled(false); // stop 0 gives no pair: the camera starts with the view
        c.startWalk();
        if (!twoPairs)
            c.setARView(true);
        rig.walk(0.0, 0.5);
        rig.walkToStop(3);
        c.confirmCheckpoint();
        QCOMPARE(c.aligner().anchors().size(), size_t(twoPairs ? 2 : 1));
        // Ends at 19.6, 0.4 m before stop 2, without anyone tapping. A value of 4 s walks for 3.5
        // s and one of 2 s for 1.5 s, which keeps the two on either side of the 3 s limit.
        rig.walk(9.6, std::max(0.25, secondsSinceTap - 0.5));
        // Stop 2 is the last, so confirming it also ends the walk; either sign counts.
        QCOMPARE(c.nextIndex() == 3 || c.phase() != Phase::recording, confirms);
    }

    void blockedAnswers_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("planMinutes");
        // The first stop is 5 m along, too far to be confirmed at the start, so the detour adds no
        // tap of its own.
        const QJsonObject detour = corridorMission("d1", { 5, 15 });
        // The server may wrap the detour in three ways, and all must lead to the same walk. A
        // `planMinutes` of 0 means the answer brought a route and no plan length is checked.
        QTest::newRow("reroute with mission")
            << QJsonObject { { "reroute", QJsonObject { { "mission", detour } } } } << 5 << 0;
        QTest::newRow("reroute itself") << QJsonObject { { "reroute", detour } } << 5 << 0;
        QTest::newRow("mission") << QJsonObject { { "mission", detour } } << 5 << 0;
        // Without a route in the answer the controller asks for a shorter walk: half the minutes
        // rounded down, but at least 2. So 5 gives 2, 8 gives 4, and 3 gives 2 instead of 1.
        QTest::newRow("neither: fresh plan, 5 → 2") << QJsonObject { { "message", "no" } } << 5 << 2;
        QTest::newRow("neither: fresh plan, 8 → 4") << QJsonObject {} << 8 << 4;
        QTest::newRow("neither: fresh plan, 3 → 2") << QJsonObject {} << 3 << 2;
    }

    void blockedAnswers()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, minutes);
        QFETCH(int, planMinutes);
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        c.setMinutes(minutes);
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        const QString first = *c.sessionId();
        rig.walk(4);
        rig.api->blocked.push_back(answer);
        if (planMinutes > 0)
            rig.api->plans.push_back({ { "mission", corridorMission("d1", { 5, 15 }) } });
        QVERIFY(rig.await(
            c.reportBlocked(ContributeController::BlockReason::staffOnly, QStringLiteral("badge"))));
        QVERIFY(!c.rerouting());
        QCOMPARE(c.missionId(), QStringLiteral("d1"));
        QCOMPARE(c.message(), QStringLiteral("New route: 40 m. Continue from here."));
        // The tap at the first walk's start still counts: the contributor sees one walk, though
        // the detour records into a new session.
        QCOMPARE(c.tappedCount(), qint64(1));
        QCOMPARE(c.reportsCount(), qint64(1));
        QVERIFY(c.sessionId() != first);
        if (planMinutes > 0)
            QCOMPARE(rig.api->planBodies.last().value("minutes").toInt(), planMinutes);
        const QJsonObject report = rig.api->reports.first();
        QCOMPARE(report.value("checkpoint").toInt(), 1);
        QVERIFY(report.value("edge_id").isNull()); // stop 1 has no edge
        // The place is the walker's estimated position, 4 m along, not that of the stop they were
        // heading for.
        QCOMPARE(report.value("x").toDouble(), 4.0);
        QCOMPARE(report.value("session_id").toString(), first);
        // No origin in the mission: the campus frame's.
        const LocalFrame campus = LocalFrame::campusDefault();
        QCOMPARE(report.value("lat").toDouble(), campus.originLat);
        // The walk leads east, so the latitude stays at the origin's and only the longitude moves.
        // A degree of it is 111320 m times the cosine of the latitude, and the 4 m are divided by
        // that.
        QVERIFY(std::abs(report.value("lon").toDouble() - campus.originLon
                    - 4.0 / (std::cos(campus.originLat * M_PI / 180) * 111320))
            < 1e-12);

        const QString second = *c.sessionId();
        c.finish(QStringLiteral("aborted"));
        QVERIFY(rig.settle());
        // `settle` follows the phase of the walk now running, so the first session's finish is
        // waited for on its own.
        QVERIFY(processUntil([&] { return !stored(first).finishes.isEmpty(); }));
        QCOMPARE(stored(first).finishes.first().value("status").toString(), QStringLiteral("rerouted"));
        // Each session numbers its chunks from 0; going on from the first one's number would look
        // like a lost beginning.
        QCOMPARE(stored(second).chunks.firstKey(), qint64(0));
        const QJsonArray reports = records(first, "reports");
        QCOMPARE(reports.size(), 1);
        // Field 1 is the raw reason, field 5 the edge and field 7 the stop's index.
        QCOMPARE(reports[0].toArray().size(), 8);
        QCOMPARE(reports[0][1].toString(), QStringLiteral("badge_only"));
        QCOMPARE(reports[0][7].toInt(), 1);
    }

    void blockedWithoutDetour()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        // The start's stop is already confirmed, so these two taps take stops 1 and 2 and end the
        // walk.
        c.confirmCheckpoint();
        c.confirmCheckpoint(); // no current stop
        QVERIFY(c.phase() == Phase::finishing);
        QVERIFY(rig.await(c.reportBlocked(ContributeController::BlockReason::other, {})));
        QCOMPARE(c.reportsCount(), qint64(0)); // not recording: nothing written or sent
        QVERIFY(rig.api->reports.isEmpty());
        QVERIFY(rig.settle());

        Rig second(*m_server);
        ContributeController &d = *second.controller;
        second.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(second.await(second.plan()));
        d.startWalk();
        {
            // Set only after the walk has its scripted plan, so that both the report and the plan
            // asked for after it are answered by the server itself. The inner block frees the lock
            // before the wait; held any longer, it would keep the server's thread from answering.
            QMutexLocker lock(&m_server->server().state().mutex);
            m_server->server().state().contribute.planMode = DevContribute::PlanMode::none;
        }
        QVERIFY(second.await(
            d.reportBlocked(ContributeController::BlockReason::lockedDoor, QStringLiteral("shut"))));
        QCOMPARE(d.message(),
            QStringLiteral(
                "No other route from here. You can finish now — everything you walked still counts."));
        // With no detour to be had, the walk goes on with its mission and the message leaves the
        // choice to the walker.
        QCOMPARE(d.missionId(), QStringLiteral("m1"));
    }

    // A corrected copy of the walk without stops leaves no current stop: the report then names
    // none ("checkpoint" left out, no edge, index -1 in the record).
    void reportWithoutACurrentStop()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        const QString session = *c.sessionId();
        // Both lists are emptied together, since each stop's route position sits at the same index
        // as the stop. The route stays, so a position can still be estimated.
        ContributeMission corrected = *c.mission();
        corrected.checkpoints.clear();
        corrected.checkpointS.clear();
        c.adoptMission(corrected, false, QStringLiteral("m1"));
        QVERIFY(!c.currentCheckpoint());
        rig.walk(4);
        // An empty answer and then an empty plan: the report finds no detour, and the walk stays
        // as it is.
        rig.api->blocked.push_back({});
        rig.api->plans.push_back({});
        QVERIFY(rig.await(c.reportBlocked(ContributeController::BlockReason::tooCrowded, {})));
        const QJsonObject report = rig.api->reports.first();
        QVERIFY(!report.contains("checkpoint"));
        QVERIFY(report.value("edge_id").isNull());
        // The position comes from the route and the steps, so it is known even with no stop to
        // head for.
        QCOMPARE(report.value("x").toDouble(), 4.0);

        c.finish(QStringLiteral("aborted"));
        QVERIFY(rig.settle());
        const QJsonArray reports = records(session, "reports");
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0][5].isNull());
        QCOMPARE(reports[0][7].toInt(), -1);
    }

    // A detour that arrives after its walk ended and another began is not applied to the new one.
    void detourForAReplacedWalk()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        // No blocked answer is scripted, so the report reaches the server and its answer stays
        // there until it is released.
        m_server->server().holdAnswers(QStringLiteral("/api/v2/blocked"));
        bool reported = false;
        // Started without waiting, because the answer comes only after the walk has been replaced.
        // The flag goes in as a parameter and so stays reachable from the coroutine's frame.
        detach([](QCoro::Task<> t, bool *done) -> QCoro::Task<> {
            co_await std::move(t);
            *done = true;
        }(c.reportBlocked(ContributeController::BlockReason::construction, {}), &reported));
        // The report has to be at the server before the walk ends; otherwise the test might not
        // have a late answer at all.
        QVERIFY(processUntil([&] { return !m_server->server().heldAnswers().isEmpty(); }));
        c.finish(QStringLiteral("aborted"));
        QVERIFY(rig.settle());
        rig.api->plans.push_back({ { "mission", corridorMission("m2", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        // Bait: should the late answer make the controller ask for a fresh plan and take it, the
        // mission would become d9.
        rig.api->plans.push_back({ { "mission", corridorMission("d9", { 0, 10 }) } });
        // Holding ends first, so that no answer is caught anew once the waiting ones are let go.
        m_server->server().stopHolding();
        m_server->server().releaseHeld();
        QVERIFY(processUntil([&] { return reported; }));
        QCOMPARE(c.missionId(), QStringLiteral("m2"));
        QVERIFY(!c.message());
        QVERIFY(!c.rerouting());
    }

    void adoptMission_data()
    {
        QTest::addColumn<QString>("adopted");
        QTest::addColumn<bool>("reroute");
        // `askedAbout` is the mission the request was made for. All rows start on m1 with stop 3
        // as the next one.
        QTest::addColumn<QString>("askedAbout");
        QTest::addColumn<QString>("missionAfter");
        QTest::addColumn<qint64>("nextIndexAfter");
        QTest::newRow("new mission for the current one") << "n1" << true << "m1"
                                                         << "n1" << qint64(0);
        // The walk has moved on since the question was asked, so the answer is dropped and the
        // progress kept.
        QTest::newRow("new mission for an older one") << "n1" << true << "m0"
                                                      << "m1" << qint64(3);
        // The copy has two stops, 0 and 1. Index 3 would lie beyond them, so it is brought back to
        // the last one.
        QTest::newRow("corrected copy with fewer stops") << "m1" << false << "m1"
                                                         << "m1" << qint64(1);
        QTest::newRow("copy of another mission") << "x1" << false << "m1"
                                                 << "m1" << qint64(3);
    }

    void adoptMission()
    {
        QFETCH(QString, adopted);
        QFETCH(bool, reroute);
        QFETCH(QString, askedAbout);
        QFETCH(QString, missionAfter);
        QFETCH(qint64, nextIndexAfter);
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20, 30, 40 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        // With the stop at the start already confirmed, two taps lead to index 3.
        c.confirmCheckpoint();
        c.confirmCheckpoint();
        QCOMPARE(c.nextIndex(), qint64(3));
        const auto mission = ContributeMission::fromJson(
            *CJSON::parse(QJsonDocument(corridorMission(adopted, { 5, 15 })).toJson()));
        c.adoptMission(*mission, reroute, askedAbout);
        QCOMPARE(c.missionId(), missionAfter);
        QCOMPARE(c.nextIndex(), nextIndexAfter);
        QCOMPARE(c.phase(), Phase::recording);
    }

    void chunksAndFinish_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<qint64>>("chunks");
        // A chunk is cut every 10 s and the finish sends the rest: 25 s give chunks 0 and 1 on the
        // way and 2 at the end. A walk of 9 s has only the last one, number 0.
        QTest::newRow("25 s") << 25.0 << QList<qint64> { 0, 1, 2 };
        QTest::newRow("within 10 s") << 9.0 << QList<qint64> { 0 };
    }

    void chunksAndFinish()
    {
        QFETCH(double, seconds);
        QFETCH(QList<qint64>, chunks);
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        const QString session = *c.sessionId();
        rig.walk(1, seconds);
        c.finish(QStringLiteral("aborted"));
        // The first status stands; a second finish would add another request and turn "aborted"
        // into "completed".
        c.finish(QStringLiteral("completed")); // twice: nothing more
        QVERIFY(rig.settle());
        const DevContributeSession server = stored(session);
        QCOMPARE(server.chunks.keys(), chunks);
        QCOMPARE(server.finishes.size(), 1);
        QCOMPARE(server.finishes.first().value("chunk_count").toInt(), chunks.size());
        QCOMPARE(server.finishes.first().value("status").toString(), QStringLiteral("aborted"));
        QVERIFY(server.chunks.last().contains("finish"));
        // The only tap is the one at the start, so the first chunk already holds everything the
        // finish repeats.
        QCOMPARE(
            server.finishes.first().value("taps").toArray(), server.chunks.first().value("taps").toArray());
        QVERIFY(!c.summaryHeadline().isEmpty());
        // The board is loaded separately after the finish, so it may arrive later than the
        // upload's end.
        QVERIFY(processUntil([&] { return c.leaderboardCount() > 0; }));
        QVERIFY(!rig.feedback.isIdleTimerDisabled());
    }

    void summaryNotes_data()
    {
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("note");
        QTest::newRow("none waiting") << qint64(0) << ""
                                      << "Your walk is saved and will be processed shortly.";
        QTest::newRow("one waiting")
            << qint64(1) << ""
            << "Uploading 1 part of your walk in the background. It will retry automatically.";
        QTest::newRow("two waiting after an error") << qint64(2) << "Server error 503"
                                                    << "Uploading 2 parts of your walk in the background "
                                                       "(Server error 503). It will retry automatically.";
    }

    void summaryNotes()
    {
        QFETCH(qint64, pending);
        QFETCH(QString, error);
        // The note depends on the waiting parts and the error alone, so it is checked without a
        // controller or server. The rows cover none, singular and plural.
        UploadFinishResult result { std::nullopt, pending,
            error.isEmpty() ? std::nullopt : std::optional(error) };
        QTEST(ContributeController::summaryNoteFor(result), "note");
    }

    void summaryNoteWhenTheServerIsAway()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        DevFaults faults;
        // Chunks and finishes both go to this path, so neither gets through, while planning still
        // works. The count is set high enough to outlast the retries.
        faults.pathPrefix = QStringLiteral("/api/v2/sessions");
        faults.errorStatus = 503;
        faults.count = 1000;
        m_server->server().setFaults(faults);
        c.startWalk();
        // 12 s give one chunk at 10 s and one with the finish: the two parts the note has to name.
        rig.walk(1, 12);
        c.finish(QStringLiteral("aborted"));
        // The finish gives up at its deadline, which comes by the advancing clock and not by an
        // answer.
        QVERIFY(rig.settle());
        // Taken back before the checks: a failed one returns at once and would leave the shared
        // server refusing the tests that follow.
        m_server->server().setFaults({});
        QCOMPARE(c.phase(), Phase::finished);
        QVERIFY(!c.summary());
        QVERIFY2(
            c.summaryNote()->startsWith(QStringLiteral("Uploading 2 parts of your walk in the background (")),
            qPrintable(*c.summaryNote()));
    }

    // The entry screen resets a walk and starts a free scan at once: the aborted walk's
    // upload ending later must not end the scan.
    void resetThenFreeScan()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        QVERIFY(rig.await(rig.plan()));
        c.startWalk();
        const QString walk = *c.sessionId();
        // The reset aborts the walk but lets its upload go on, and the phase is idle at once, so
        // something new can begin in between.
        c.reset();
        QCOMPARE(c.phase(), Phase::idle);
        c.startFreeScan(kLevel);
        QCOMPARE(c.phase(), Phase::recording);
        // Waits for the old walk's finish by its id. The default condition looks at the phase,
        // which belongs to the scan by now and says nothing about the walk.
        QVERIFY(rig.settle([&] { return !stored(walk).finishes.isEmpty() && !rig.uploader.busy(); }));
        // 60 half seconds are 30 s, enough for any timer left over from the walk's finish to have
        // fired.
        for (int k = 0; k < 60; ++k) { // past the summary's 25 s
            rig.clock.advance(0.5);
            processUntil([&] { return !rig.uploader.busy(); }, 1000);
        }
        rig.turn();
        QCOMPARE(c.phase(), Phase::recording);
        QCOMPARE(stored(walk).finishes.first().value("status").toString(), QStringLiteral("aborted"));
        QVERIFY(c.summaryHeadline().isEmpty());

        // A reset alone still ends in "finished" once the upload is through.
        c.reset();
        QCOMPARE(c.phase(), Phase::idle);
        QVERIFY(rig.settle([&] { return c.phase() == Phase::finished; }));
    }

    void freeScan()
    {
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        const LocalFrame campus = LocalFrame::campusDefault();
        c.undoFreeTap(); // not scanning: nothing
        c.startFreeScan(kLevel);
        const QString session = *c.sessionId();
        c.undoFreeTap(); // no taps: nothing
        // A tap on the origin itself is the map's (0, 0), which makes the other two easy to check.
        c.tapFreePosition(campus.originLon, campus.originLat);
        c.tapFreePosition(campus.originLon, campus.originLat + 0.0001);
        c.tapFreePosition(campus.originLon + 0.0001, campus.originLat);
        c.undoFreeTap();
        QCOMPARE(c.freeTaps().size(), size_t(2));
        // 0.0001° of latitude is 11.0574 m. The third tap is the one taken back, so this second
        // one is now the last.
        QVERIFY(std::abs(c.freeTaps()[1].y - 11.0574) < 1e-6);
        QCOMPARE(c.tappedCount(), qint64(2));
        // Three taps and one undo. The undo before the scan and the one without taps left no
        // trace, not even a feedback.
        QCOMPARE(rig.feedback.log(),
            (QStringList {
                "idle off", "notify success", "notify success", "notify success", "impact light" }));
        // Must neither count nor end the scan, as confirming the last stop of a walk would.
        c.confirmCheckpoint(); // no stops in a free scan
        c.finish(QStringLiteral("completed"));
        QVERIFY(rig.settle());
        QVERIFY(c.freeLevelId());

        const DevContributeSession server = stored(session);
        const QJsonObject meta = server.chunks.first().value("meta").toObject();
        QCOMPARE(meta.value("kind").toString(), QStringLiteral("free"));
        QCOMPARE(meta.value("level").toString(), kLevel);
        // A free scan has no plan, so what belongs to one is left out altogether instead of being
        // sent empty.
        QVERIFY(!meta.contains("mission_id") && !meta.contains("minutes") && !meta.contains("step_free"));
        QCOMPARE(meta.value("ar_view").toBool(), false);
        const QJsonArray taps = records(session, "taps");
        QCOMPARE(taps.size(), 4);
        // A free tap has −1 in place of a stop, then "here", the level and the map position.
        // Metres are rounded to centimetres in the record, so the second tap's 11.0574 arrives as
        // 11.06.
        QCOMPARE(taps[0].toArray(), (QJsonArray { taps[0][0], -1, "here", kLevel, 0, 0 }));
        QCOMPARE(taps[1][5].toDouble(), 11.06);
        QCOMPARE(taps[3].toArray(), (QJsonArray { taps[3][0], -1, "undo" }));
        QVERIFY(server.finishes.first().value("mission_id").isNull());
        // Three taps and the undo: the server gets the whole history and drops the third tap
        // itself.
        QCOMPARE(server.finishes.first().value("taps").toArray().size(), 4);

        c.startFreeScan(kLevel); // from finished: counters and summary cleared
        QCOMPARE(c.tappedCount(), qint64(0));
        QVERIFY(c.summaryHeadline().isEmpty());
        QVERIFY(c.freeTaps().empty());
    }

    void destroyedMidCall_data()
    {
        // Each row destroys the controller while a different call is waiting, so each resumes in
        // another coroutine whose owner is gone.
        QTest::addColumn<QString>("held");
        QTest::newRow("mid-plan") << "/api/v2/missions/plan";
        QTest::newRow("mid-report") << "/api/v2/blocked";
        QTest::newRow("mid-upload") << "/api/v2/sessions";
    }

    void destroyedMidCall()
    {
        QFETCH(QString, held);
        Rig rig(*m_server);
        ContributeController &c = *rig.controller;
        // A scripted plan would be answered without the server, so the row that holds the plan has
        // none; the other two need one to get a walk going.
        if (held != u"/api/v2/missions/plan")
            rig.api->plans.push_back({ { "mission", corridorMission("m1", { 0, 10, 20 }) } });
        m_server->server().holdAnswers(held);
        // Not awaited: in the first row the answer is held back, and the wait would not end.
        detach(rig.plan());
        if (held != u"/api/v2/missions/plan") {
            QVERIFY(processUntil([&] { return c.phase() == Phase::ready; }));
            c.startWalk();
            // Past the 10 s at which a chunk is cut, so the upload row has data on its way besides
            // the finish.
            rig.walk(1, 11);
            if (held == u"/api/v2/blocked")
                detach(c.reportBlocked(ContributeController::BlockReason::other, {}));
            else
                c.finish(QStringLiteral("aborted"));
        }
        QVERIFY(processUntil([&] { return !m_server->server().heldAnswers().isEmpty(); }));
        // Only the controller goes. The API, uploader and clock live on in the rig, so the answers
        // released next really arrive and the waiting coroutines have to cope without it.
        rig.controller.reset();
        m_server->server().stopHolding();
        m_server->server().releaseHeld();
        // Each round moves the clock by a second, so retries come due, and lets go of whatever is
        // still held. Anything that reaches for the destroyed controller would do so in these 20
        // rounds.
        for (int k = 0; k < 20; ++k) {
            rig.clock.advance(1);
            processUntil([&] { return !rig.uploader.busy(); }, 2000);
            m_server->server().releaseHeld();
        }
        QVERIFY(m_server->server().heldAnswers().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestContributeController)
#include "tst_contributecontroller.moc"
