// SPDX-License-Identifier: MIT
// The uploader against the dev server under seeded chaos: random 503s, delays and answers cut
// short, and restarts of the app after random steps. Afterwards every chunk whose append had
// returned is on the server once with its bytes, and every session is finished once.
#include "contribute/api/urlsessioncontributeapi.h"
#include "contribute/upload/chunkuploader.h"
#include "platform/clock/manualclock.h"
#include "positioning/gzip.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Each seeded run builds random sessions of chunks, uploads them through one uploader after
// another over the same folder, and compares the server's stored chunks with a local record of
// what was appended. The chaos loop sets a server fault, appends a chunk, then lets events run,
// waits, steps the manual clock or replaces the uploader. After that the faults are cleared, the
// last uploader finishes the sessions, and the server's state is checked under its mutex. The
// server and the clock are shared by the runs, so the stored contributions are reset at the start
// of a run.
QJsonObject chunkObject(const QString &session, qint64 seq, QRandomGenerator &random)
{
    QJsonArray taps;
    // Gives 0 to 3 taps whose second value counts down: a draw of 2 yields [[x,2],[y,1]], a draw
    // of 0 an empty array.
    for (int i = int(random.bounded(4)); i > 0; --i)
        taps.append(QJsonArray { double(random.bounded(1000)), i });
    // The random 64-bit noise makes chunks differ even when their taps are equal, so bytes stored
    // under the wrong number or session show up in the comparison.
    return { { "session_id", session }, { "seq", seq }, { "taps", taps },
        { "noise", QString::number(random.generate64(), 36) } };
}

} // namespace

class TestUploadChaos : public QObject
{
    Q_OBJECT

    ManualClock m_clock { 1.8e9 };

    /// Lets the uploader work: events until it rests, stepping the clock past retries.
    static void rest(ChunkUploader &uploader, ManualClock &clock)
    {
        // The bound keeps an uploader that schedules retries forever from hanging the test.
        for (int round = 0; round < 50; ++round) {
            QVERIFY(QTest::qWaitFor([&] { return !uploader.busy(); }, 30000));
            if (!uploader.retryScheduled())
                return;
            // Jumps straight to the next due time, so a retry delay costs no real waiting.
            clock.advanceTo(*clock.nextDue());
        }
    }

private slots:
    void everyAppendedChunkArrivesOnce()
    {
        constexpr int kRuns = 50;
        DevServerThread server;
        const QByteArray secret = server.adminSecret();
        for (int seed = 0; seed < kRuns; ++seed) {
            // Faults, counts, payloads and restarts are drawn from this one generator, so a
            // failure reported as "seed 7" repeats its choices with 5407.
            QRandomGenerator random(quint32(5400 + seed));
            {
                // The inner block drops the lock before any upload begins, as the same mutex
                // guards the state used at the end.
                QMutexLocker lock(&server.server().state().mutex);
                server.server().state().contribute.reset();
            }
            // Declared before the uploader and so destroyed after it; restarts within the run
            // reuse this folder, which is how a new uploader finds the old one's work.
            QTemporaryDir dir;
            const auto api = std::make_shared<URLSessionContributeAPI>(
                server.baseURL(), [] { return ContributeAPI::Headers {}; });
            auto uploader = std::make_unique<ChunkUploader>(m_clock, dir.path());
            uploader->start(api);

            const int sessions = 1 + int(random.bounded(2));
            // The expected result: session id, then chunk number, then the chunk before
            // compression.
            QMap<QString, QMap<qint64, QJsonObject>> appended;
            for (int s = 0; s < sessions; ++s) {
                const QString id = QStringLiteral("chaos-%1-%2").arg(seed).arg(s);
                uploader->begin(id, QStringLiteral("walk-1"), QStringLiteral("QHV.HG.E"),
                    QByteArray(R"({"kind":"guided"})"));
                const int chunks = 1 + int(random.bounded(6));
                for (qint64 n = 0; n < chunks; ++n) {
                    // A new fault for this step: none, 503s, a delay, or answers cut short.
                    DevFaults faults;
                    faults.pathPrefix = QStringLiteral("/api/v2/");
                    switch (random.bounded(4)) {
                    case 0:
                        break;
                    case 1:
                        faults.errorStatus = 503;
                        faults.count = 1 + int(random.bounded(3));
                        break;
                    case 2:
                        faults.delayMs = int(random.bounded(15));
                        break;
                    default:
                        faults.cutAfterBytes = 0;
                        faults.count = 1 + int(random.bounded(2));
                        break;
                    }
                    // Set before the append so that its requests can meet the fault; it replaces
                    // the fault of the previous step.
                    server.server().setFaults(faults);
                    const QJsonObject chunk = chunkObject(id, n, random);
                    uploader->append(
                        id, n, Gzip::compress(QJsonDocument(chunk).toJson(QJsonDocument::Compact)));
                    // Recorded only once append has returned, which is the point from which the
                    // chunk must survive a restart.
                    appended[id].insert(n, chunk);
                    // Then the app runs on a little, rests, or is ended and started again.
                    switch (random.bounded(4)) {
                    case 0:
                        QCoreApplication::processEvents();
                        break;
                    case 1:
                        rest(*uploader, m_clock);
                        break;
                    case 2:
                        m_clock.advance(random.bounded(70.0));
                        QCoreApplication::processEvents();
                        break;
                    default:
                        // The new uploader is constructed before the assignment destroys the old
                        // one, but it is started only afterwards, so two started uploaders do not
                        // share the folder.
                        uploader = std::make_unique<ChunkUploader>(m_clock, dir.path());
                        uploader->start(api);
                        break;
                    }
                }
            }

            // The network heals; the last launch finishes every walk.
            server.server().setFaults({});
            for (auto it = appended.cbegin(); it != appended.cend(); ++it) {
                std::optional<UploadFinishResult> result;
                // The lambda captures nothing and takes parameters instead: those are kept in the
                // coroutine's frame, while captures would live in the lambda object and be gone
                // before the task resumes.
                auto waiter = [](QCoro::Task<UploadFinishResult> task,
                                  std::optional<UploadFinishResult> *out) -> QCoro::Task<> {
                    *out = co_await std::move(task);
                }(uploader->finish(it.key(), R"({"status":"done"})", it->size(), 60), &result);
                // At half a second a round, the clock can move up to 200 seconds before the finish
                // counts as stuck.
                for (int round = 0; !result && round < 400; ++round) {
                    // Queued work runs first: a finish that waited on the manifests resumes from
                    // the event loop, when the uploader already looks idle.
                    QCoreApplication::processEvents();
                    (void)QTest::qWaitFor([&] { return result.has_value() || !uploader->busy(); }, 30000);
                    if (!result)
                        m_clock.advance(0.5);
                }
                QVERIFY2(result && result->summary,
                    qPrintable(QStringLiteral("seed %1 %2").arg(seed).arg(it.key())));
            }

            QMutexLocker lock(&server.server().state().mutex);
            const DevContribute &stored = server.server().state().contribute;
            for (auto it = appended.cbegin(); it != appended.cend(); ++it) {
                const QString where = QStringLiteral("seed %1 session %2").arg(seed).arg(it.key());
                QVERIFY2(stored.sessions.contains(it.key()), qPrintable(where));
                const DevContributeSession &session = stored.sessions[it.key()];
                // The keys are printed first because the check below names only the session, not
                // which chunks differ.
                if (session.chunks != *it)
                    qWarning() << where << "appended" << it->keys() << "on the server"
                               << session.chunks.keys();
                QVERIFY2(session.chunks == *it, qPrintable(where));
                // None would mean the finish was lost, two that a repeated request was stored
                // twice; it also makes the first() below valid.
                QVERIFY2(session.finishes.size() == 1, qPrintable(where));
                QVERIFY2(!session.finishes.first().contains("lost_chunks"), qPrintable(where));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestUploadChaos)
#include "tst_uploadchaos.moc"
