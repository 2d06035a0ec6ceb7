// SPDX-License-Identifier: MIT
// The chunk uploader on virtual time against an in-memory server: passes, back-off, restarts,
// clean-up and the disk and server faults it must survive without losing or claiming a chunk.
#include "contribute/upload/chunkuploader.h"
#include "contribute/upload/tests/fakecontributeserver.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

QByteArray chunk(qint64 n)
{
    return "gz-" + QByteArray::number(n);
}

// Numbers the server has stored, in ascending order because QMap sorts its keys. An unknown
// session gives an empty list and, unlike `sessions[id]`, is not created by asking. Numbers listed
// only in `claimed` do not appear.
QList<qint64> held(const FakeContributeServer &server, const QString &id)
{
    return server.sessions.value(id).chunks.keys();
}

} // namespace

// Each test drives a real uploader on a temporary folder. Disk work and coroutines need the real
// event loop, which settle() and the QTRY macros run, while back-off and deadlines move only when
// a test advances `m_clock`. The usual step is therefore to act, settle, move the clock and settle
// again.
class TestChunkUploader : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Not reset by init(), so virtual time runs on from one test to the next; tests should rely on
    // differences, not on absolute times. It is declared before `m_uploader`, which keeps a
    // reference to it and is destroyed first.
    ManualClock m_clock { 1.8e9 };
    std::shared_ptr<FakeContributeServer> m_server;
    std::unique_ptr<ChunkUploader> m_uploader;

    ChunkUploader &uploader() { return *m_uploader; }

    /// Restarts the uploader on the same folder, as a new launch of the app.
    ChunkUploader &restart()
    {
        // The new uploader is built before the assignment destroys the old one, so both exist
        // briefly on the same folder. Settling first means the old one has no disk job left there.
        // Chunks held only in memory, the API and any disk faults go with the old object: callers
        // must call start() again to upload.
        settle();
        m_uploader = std::make_unique<ChunkUploader>(m_clock, m_dir->path());
        return *m_uploader;
    }

    /// Waits until no pass, load or disk job of the uploader is under way.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!m_uploader->busy(), 20000); }

    /// Runs passes until the server has finished the session or 60 s of virtual time passed.
    UploadFinishResult finish(const QString &id, qint64 expected, double timeout = 25)
    {
        // Chunks the uploader has not been given still count: `expected` is the number the session
        // is said to have produced, and `timeout` is in virtual seconds.
        auto task = m_uploader->finish(id, R"({"status":"done"})", expected, timeout);
        std::optional<UploadFinishResult> result;
        std::exception_ptr failure;
        bool done = false;
        // The lambda captures nothing and takes pointers instead: the closure is a temporary that
        // is gone after this statement, while the coroutine may still be suspended. Its parameters
        // are kept in the coroutine frame.
        auto runner = [](QCoro::Task<UploadFinishResult> t, std::optional<UploadFinishResult> *out,
                          bool *flag) -> QCoro::Task<> {
            *out = co_await std::move(t);
            *flag = true;
        }(std::move(task), &result, &done);
        // Time moves only once the uploader is idle, so a slow disk cannot use up the virtual
        // timeout. 400 rounds of 0.5 s allow up to 200 s; the default timeout of 25 s needs about
        // 50.
        for (int round = 0; !done && round < 400; ++round) {
            if (!QTest::qWaitFor([&] { return !m_uploader->busy(); }, 20000))
                qFatal("the uploader stayed busy");
            if (!done)
                m_clock.advance(0.5);
        }
        // QVERIFY returns without a value and cannot be used in a function that returns a result,
        // so a finish that never answers aborts the run here instead of reading an empty optional.
        if (!done)
            qFatal("finish did not return");
        return *result;
    }

    /// Starts a finish whose answer lands in `out`; the clock is the test's to move.
    void startFinish(
        const QString &id, qint64 expected, double timeout, std::optional<UploadFinishResult> &out)
    {
        // `out` is written through a pointer when the finish answers, so the caller's optional
        // must live until then.
        detach(
            [](QCoro::Task<UploadFinishResult> task,
                std::optional<UploadFinishResult> *result) -> QCoro::Task<> {
                *result = co_await std::move(task);
            }(m_uploader->finish(id, R"({"status":"done"})", expected, timeout), &out),
            "finish");
    }

private slots:
    // Runs before every test function. The uploader has no API yet, so whatever a test appends
    // before start() stays on disk.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_shared<FakeContributeServer>();
        m_uploader = std::make_unique<ChunkUploader>(m_clock, m_dir->path());
    }
    void cleanup()
    {
        // The uploader goes before the folder it writes to. Settling comes first, so a test that
        // holds a request must release it before it ends, or the pass never finishes and this wait
        // runs into its timeout.
        settle();
        m_uploader.reset();
        m_server.reset();
        m_dir.reset();
    }

    void chunksWaitOnDiskForTheServer()
    {
        uploader().begin(
            "s1", QStringLiteral("m1"), QStringLiteral("c.HG.1"), QByteArray(R"({"kind":"guided"})"));
        uploader().append("s1", 0, chunk(0));
        uploader().append("s1", 1, chunk(1));
        settle();
        QVERIFY(QFile::exists(m_dir->path() + "/s1/chunk-0.json.gz"));
        QVERIFY(QFile::exists(m_dir->path() + "/s1/manifest.json"));
        QCOMPARE(waitForTask(uploader().status()), 2);
        // Without start() there is no API to send to, so not even a session request may have gone
        // out.
        QVERIFY(m_server->log.isEmpty());
        uploader().start(m_server);
        settle();
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0, 1 }));
        QCOMPARE(m_server->sessions["s1"].chunks[1], chunk(1));
        QCOMPARE(waitForTask(uploader().status()), 0);
    }

    void heldChunksAreNotSentAgain()
    {
        // The session request answers that 0 and 1 are held although the fake never stored them.
        // Had the uploader sent them anyway, they would be stored and show up in held() below.
        m_server->claimed["s1"] = { 0, 1 };
        for (qint64 n = 0; n < 4; ++n)
            uploader().append("s1", n, chunk(n));
        uploader().start(m_server);
        settle();
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 2, 3 }));
    }

    void finishWithoutChunksInOnePass()
    {
        uploader().start(m_server);
        const auto result = finish("empty", 0);
        // Comparing the whole log shows that one session request and one finish were enough, with
        // no extra round.
        QCOMPARE(m_server->log,
            (QStringList { "PUT /api/v2/sessions/empty", "POST /api/v2/sessions/empty/finish" }));
        QVERIFY(result.summary);
        // The kept summary is the server's entire answer, which itself has a "summary" member,
        // hence the two steps down to `new_m`.
        QCOMPARE(result.summary->member("summary")->member("new_m")->intValue(), 12);
        QCOMPARE(result.pendingChunks, 0);
    }

    /// The pass the last chunk started finishes the session: the finish answers with the
    /// summary as soon as the server has it, not a round later.
    void finishAnswersWhenARunningPassFinishes()
    {
        uploader().start(m_server);
        m_server->holdPrefix = QStringLiteral("PUT /api/v2/sessions/s1/chunks/0");
        uploader().append("s1", 0, chunk(0));
        // Once one request is waiting, the pass is known to be in the middle of sending chunk 0,
        // so the finish below joins a pass already under way.
        QTRY_COMPARE(m_server->waiting(), 1);
        std::optional<UploadFinishResult> result;
        startFinish("s1", 1, 25, result);
        QVERIFY(!result);
        m_server->release();
        // The clock stands still: no round of the finish has to pass.
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->summary);
        QCOMPARE(m_server->count("POST /api/v2/sessions/s1/finish"), 1);
    }

    /// A pass of the finish's own that gets no answer does not keep the finish past its time.
    void finishKeepsItsDeadlineWhileAPassWaits()
    {
        bool fail = true;
        // Only chunk requests fail; the session request is served. The first pass thus ends on a
        // 503 and leaves a retry scheduled. The clock then stands still, so the pass that gets
        // held below is started by the finish and not by that retry.
        m_server->fault = [&](const QByteArray &, const QString &path) {
            return fail && path.contains("/chunks/") ? std::optional(503) : std::nullopt;
        };
        uploader().start(m_server);
        uploader().append("s1", 0, chunk(0));
        settle();
        QVERIFY(uploader().retryScheduled());
        fail = false;
        m_server->holdPrefix = QStringLiteral("PUT /api/v2/sessions/s1/chunks/");
        std::optional<UploadFinishResult> result;
        startFinish("s1", 1, 5, result);
        QTRY_COMPARE(m_server->waiting(), 1);
        // Ten steps of 0.5 s add up to exactly the 5 s timeout. Events are processed after each
        // step so that the waiting finish can resume.
        for (int step = 0; step < 10 && !result; ++step) {
            m_clock.advance(0.5);
            QCoreApplication::processEvents();
        }
        QVERIFY(result.has_value());
        QVERIFY(!result->summary);
        QCOMPARE(result->pendingChunks, 1);
        // Lets the held pass end; cleanup() waits for it.
        m_server->release();
    }

    void backoffDoublesToSixtyAndResets()
    {
        bool down = true;
        m_server->fault
            = [&](const QByteArray &, const QString &) { return down ? std::optional(503) : std::nullopt; };
        uploader().start(m_server);
        uploader().append("s1", 0, chunk(0));
        settle();
        QList<double> delays;
        for (int failure = 0; failure < 7; ++failure) {
            QVERIFY(uploader().retryScheduled());
            // Measured before the clock moves: the time from now to the nearest due timer, taken
            // to be the scheduled retry. Advancing to that time starts the next failing pass, and
            // settle() waits until it has scheduled its own retry. Doubling 32 would give 64,
            // which the cap turns into 60.
            delays.append(*m_clock.nextDue() - m_clock.now());
            m_clock.advanceTo(*m_clock.nextDue());
            settle();
        }
        QCOMPARE(delays, (QList<double> { 2, 4, 8, 16, 32, 60, 60 }));
        // The text after the status is the body of the fake's injected answer.
        QCOMPARE(uploader().manifest("s1")->lastError, QStringLiteral("Server error 503: injected"));
        down = false;
        m_clock.advanceTo(*m_clock.nextDue());
        settle();
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0 }));
        QCOMPARE(uploader().backoff(), ChunkUploader::kFirstBackoff);
        QVERIFY(!uploader().manifest("s1")->lastError);
    }

    void aFailureStopsThePass()
    {
        // Status 0 makes the fake throw a TransportError, so this covers a dropped connection and
        // not an HTTP error.
        m_server->fault = [](const QByteArray &, const QString &path) {
            return path.endsWith("/chunks/1") ? std::optional(0) : std::nullopt;
        };
        for (qint64 n = 0; n < 3; ++n)
            uploader().append("old", n, chunk(n));
        settle(); // loaded: "old" is made now, before the clock moves
        // Passes take the oldest session first; the second between them makes "old" come before
        // "new".
        m_clock.advance(1);
        uploader().append("new", 0, chunk(0));
        uploader().start(m_server);
        settle();
        // Chunk 0 went out, chunk 1 failed and chunk 2 was not tried. The fake creates a session
        // as soon as it serves a request for it, so the absence of "new" shows that its turn never
        // began.
        QCOMPARE(held(*m_server, "old"), (QList<qint64> { 0 }));
        QVERIFY(!m_server->sessions.contains("new"));
        QVERIFY(uploader().manifest("old")->lastError);
        QVERIFY(uploader().retryScheduled());
    }

    void refusedSessionDoesNotBlockLaterWalks()
    {
        // Even the session request of "bad" is refused. Being a second older, it has its turn
        // first, so "good" can finish only if the refusal ends that turn alone.
        m_server->fault = [](const QByteArray &, const QString &path) {
            return path.startsWith("/api/v2/sessions/bad") ? std::optional(422) : std::nullopt;
        };
        uploader().append("bad", 0, chunk(0));
        settle();
        m_clock.advance(1);
        uploader().append("good", 0, chunk(0));
        uploader().start(m_server);
        const auto result = finish("good", 1);
        QVERIFY(result.summary);
        QCOMPARE(held(*m_server, "good"), (QList<qint64> { 0 }));
        QCOMPARE(uploader().manifest("bad")->lastError, QStringLiteral("Server error 422: injected"));
        // A refusal for good is noted in the manifest but schedules no retry, unlike a 503 or a
        // lost connection.
        QVERIFY(!uploader().retryScheduled());
    }

    void expectedChunksMissingWaitsThenFinishesAfterRestart()
    {
        for (qint64 n = 0; n < 8; ++n)
            uploader().append("s1", n, chunk(n));
        uploader().start(m_server);
        // Ten chunks are announced but eight were appended, so 8 and 9 stay pending and no finish
        // is posted within the 5 s.
        const auto result = finish("s1", 10, 5);
        QVERIFY(!result.summary);
        QCOMPARE(result.pendingChunks, 2);
        QCOMPARE(m_server->count("POST"), 0);
        // The new uploader is never told to finish: the mark and the body come from the manifest.
        // Chunks 8 and 9 were never appended, so they lie beyond the chunk count of 8 and are not
        // reported as lost.
        restart().start(m_server);
        settle();
        QCOMPARE(m_server->sessions["s1"].finishes.size(), 1);
        QCOMPARE(held(*m_server, "s1").size(), 8);
        QVERIFY(!m_server->sessions["s1"].finishes.first().contains("lost_chunks"));
    }

    void restartMidSessionResumes()
    {
        bool down = false;
        m_server->fault = [&](const QByteArray &, const QString &path) {
            return down && path.endsWith("/chunks/2") ? std::optional(503) : std::nullopt;
        };
        uploader().start(m_server);
        for (qint64 n = 0; n < 2; ++n)
            uploader().append("s1", n, chunk(n));
        settle();
        down = true;
        uploader().append("s1", 2, chunk(2));
        uploader().append("s1", 3, chunk(3));
        settle();
        down = false;
        // Cleared so that the count below covers the new uploader alone: it sends 2 and 3, and
        // does not repeat 0 and 1.
        m_server->log.clear();
        restart().start(m_server);
        settle();
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0, 1, 2, 3 }));
        QCOMPARE(m_server->log.filter("/chunks/").size(), 2);
    }

    void finishedSessionsAreCleanedUpAfterSevenDays()
    {
        uploader().start(m_server);
        uploader().append("s1", 0, chunk(0));
        QVERIFY(finish("s1", 1).summary);
        settle();
        QVERIFY(!QFile::exists(m_dir->path() + "/s1/chunk-0.json.gz"));
        // Decoded from the file and not taken from memory, since a restart has only the file to go
        // by.
        const auto stored = UploadManifest::decode([&] {
            QFile file(m_dir->path() + "/s1/manifest.json");
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }());
        QVERIFY(stored && stored->finishedOnServer && stored->summary);
        // Appended after the server finished it: written and counted, never sent nor pending.
        uploader().append("s1", 1, chunk(1));
        settle();
        QCOMPARE(uploader().manifest("s1")->chunkCount, 2);
        QCOMPARE(waitForTask(uploader().status()), 0);
        QCOMPARE(held(*m_server, "s1").size(), 1);

        // The age counts from the session's creation: 6 days is under the limit of 604800 s (7
        // days), and the 2 more below make it 8. Neither restart calls start(), so the clean-up
        // needs no server.
        m_clock.advance(6 * 86400);
        QCOMPARE(waitForTask(restart().status()), 0);
        settle();
        QVERIFY(QFile::exists(m_dir->path() + "/s1/manifest.json"));
        m_clock.advance(2 * 86400);
        QCOMPARE(waitForTask(restart().status()), 0);
        settle();
        QVERIFY(!QDir(m_dir->path() + "/s1").exists());
    }

    void unreadableManifestIsLeftAlone()
    {
        QDir(m_dir->path()).mkpath("broken");
        QFile file(m_dir->path() + "/broken/manifest.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"id":"broken","createdAt":1,"chunkCount":1,"createdOnServer":false,"finished":false,)"
                   R"("finishedOnServer":false})");
        file.close();
        // The file is in place before this uploader loads its manifests. The session must be
        // neither listed nor counted as pending, although its text says it has one chunk, and its
        // file must stay.
        QCOMPARE(waitForTask(restart().status()), 0);
        QVERIFY(!uploader().manifest("broken"));
        QVERIFY(file.exists());
    }

    // ---- faults ----

    /// A write that fails is kept in memory and sent; the good chunk after it does not make it
    /// look lost, and the finish claims nothing it lacks.
    void failedWriteIsKeptAndSent()
    {
        // The counter is tested last in the condition, so it drops only on writes of chunk 1: the
        // first one fails and every later one succeeds.
        int failures = 1;
        uploader().setDiskFaults([&](UploadDisk::Op op, const QString &path) -> std::optional<QString> {
            if (op == UploadDisk::Op::write && path.endsWith("chunk-1.json.gz") && failures-- > 0)
                return QStringLiteral("No space left on device");
            return std::nullopt;
        });
        for (qint64 n = 0; n < 3; ++n)
            uploader().append("s1", n, chunk(n));
        settle();
        QCOMPARE(uploader().manifest("s1")->lastError, QStringLiteral("disk: No space left on device"));
        uploader().start(m_server);
        QVERIFY(finish("s1", 3).summary);
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0, 1, 2 }));
        QCOMPARE(m_server->sessions["s1"].chunks[1], chunk(1));
        QVERIFY(!m_server->sessions["s1"].finishes.first().contains("lost_chunks"));
    }

    /// A write that failed and an app that ended before it could be written again: that chunk
    /// alone is lost, and the finish says so instead of claiming it.
    void chunkNeverWrittenBeforeARestartIsReportedLost()
    {
        // Every write of chunk 1 fails here, so its bytes exist only in memory until the restart
        // drops them. Chunk 2 was written, which puts the count at 3 and leaves 1 as a number
        // below it with no file.
        uploader().setDiskFaults([](UploadDisk::Op op, const QString &path) -> std::optional<QString> {
            if (op == UploadDisk::Op::write && path.endsWith("chunk-1.json.gz"))
                return QStringLiteral("I/O error");
            return std::nullopt;
        });
        for (qint64 n = 0; n < 3; ++n)
            uploader().append("s1", n, chunk(n));
        restart().start(m_server);
        QVERIFY(finish("s1", 3).summary);
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0, 2 }));
        QCOMPARE(m_server->sessions["s1"].finishes.first().value("lost_chunks").toArray(), QJsonArray { 1 });
        QCOMPARE(uploader().manifest("s1")->lostChunks, std::set<qint64> { 1 });
    }

    /// One read that fails is tried again next pass; the chunk is sent then, never counted as
    /// sent before.
    void transientReadErrorIsRetried()
    {
        for (qint64 n = 0; n < 2; ++n)
            uploader().append("s1", n, chunk(n));
        settle();
        int failures = 1;
        // Set on the new uploader and before start(), so that the first read of chunk 0 meets the
        // fault.
        restart().setDiskFaults([&](UploadDisk::Op op, const QString &path) -> std::optional<QString> {
            if (op == UploadDisk::Op::read && path.endsWith("chunk-0.json.gz") && failures-- > 0)
                return QStringLiteral("Input/output error");
            return std::nullopt;
        });
        uploader().start(m_server);
        settle();
        // Chunk 1 was readable but is not sent either: the failed read ended the pass.
        QVERIFY(held(*m_server, "s1").isEmpty());
        QVERIFY(!uploader().manifest("s1")->uploaded.contains(0));
        QCOMPARE(uploader().manifest("s1")->lastError, QStringLiteral("disk: Input/output error"));
        QVERIFY(uploader().retryScheduled());
        // Two seconds is the first back-off delay, so this brings the scheduled retry due.
        m_clock.advance(2);
        settle();
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0, 1 }));
    }

    /// Numbers the server names that this phone never wrote do not count toward the finish.
    void serverNamedNumbersDoNotFinishEarly()
    {
        // Three foreign numbers against three expected chunks: an uploader that only compared
        // totals would see 3 of 3 and post the finish before sending anything.
        m_server->claimed["s1"] = { 7, 8, 9 };
        for (qint64 n = 0; n < 3; ++n)
            uploader().append("s1", n, chunk(n));
        uploader().start(m_server);
        QVERIFY(finish("s1", 3).summary);
        const QStringList order = m_server->log;
        // The finish is the last request and the only POST, so all three chunks went out before
        // it.
        QCOMPARE(order.last(), QStringLiteral("POST /api/v2/sessions/s1/finish"));
        QCOMPARE(held(*m_server, "s1"), (QList<qint64> { 0, 1, 2 }));
        QCOMPARE(m_server->count("POST"), 1);
    }
};

// A QCoreApplication without a GUI is enough: the tests need an event loop but no window.
QTEST_GUILESS_MAIN(TestChunkUploader)
#include "tst_chunkuploader.moc"
