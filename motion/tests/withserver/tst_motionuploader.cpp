// SPDX-License-Identifier: MIT
// The upload queue against the dev server: what is accepted and kept, what is retried and
// when, what is skipped, and that every recording lands on the server exactly once.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "motion/engine/motionlines.h"
#include "motion/engine/motionlinewriter.h"
#include "motion/engine/motionrecordingheader.h"
#include "motion/motioncaptures.h"
#include "motion/motionuploader.h"
#include "platform/clock/manualclock.h"
#include "positioning/gzip.h"
#include "tools/devserver/devserverthread.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Runs a MotionUploader against a development server, with a clock the tests move by hand and a
// temporary folder for the settings file and the recordings. init() builds a fresh set for each
// test, and write() puts files into the captures folder. pass() runs the queue once to its end,
// and stored() and listed() ask the server what it kept. Faults and request counts use this path,
// while the look-ups go to /__dev/motion. An app restart is played by replacing the uploader
// through makeUploader().
const QString kPath = QStringLiteral("/api/contribute/motion");

// The result has two lines more than asked for: recordingBytes(3) is a header, three measurements
// and a footer, each ended by a newline.
QByteArray recordingBytes(int lines)
{
    QByteArray bytes = MotionRecordingHeader::fallbackLine() + '\n';
    for (int i = 0; i < lines; ++i)
        bytes += MotionLines::baro(i * 0.04, i * 0.001, 95.1) + '\n';
    // The footer carries the measurement count and a fixed moment, so it does not depend on when
    // the test runs.
    return bytes + MotionLines::footer(lines, QDateTime::fromSecsSinceEpoch(1767277200)) + '\n';
}

// Leaves the fault's count at its default; the chaos test sets its own, and the others end the
// fault with setFaults({}).
DevFaults motionFault(int status)
{
    DevFaults faults;
    faults.pathPrefix = kPath;
    faults.errorStatus = status;
    return faults;
}

} // namespace

class TestMotionUploader : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir.emplace();
        m_server.emplace();
        AppConfig config;
        // The address is read from the running server, so the server has to exist before the
        // client is configured.
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        m_server->grantAdmin(*m_api);
        {
            // The server's state is shared with its own thread, hence the mutex; the inner block
            // releases it before the rest of the setup goes on.
            QMutexLocker lock(&m_server->server().state().mutex);
            // Set after grantAdmin(), so uploads go out as u-ada, the user the first test expects
            // on each stored recording.
            m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
        }
        m_settings = std::make_unique<AppSettings>(m_dir->filePath("settings.ini"));
        m_clock = std::make_unique<ManualClock>(1767277200);
        m_uploader = makeUploader();
    }
    void cleanup()
    {
        // The uploader goes first because it was built on the client, the settings and the clock.
        // The clock is left in place until the next init() replaces it, when no uploader remains.
        m_uploader.reset();
        m_api.reset();
        m_server.reset();
        m_settings.reset();
        m_dir.reset();
    }

    void acceptedRecordingsArriveWholeAndStayUploaded()
    {
        const QString older = write("20260301-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        // 4000 measurements beside the 3 of the older file, so one pass has to carry both a tiny
        // and a much longer recording.
        const QString newer = write("20260302-100000-stairs-HG-E-1.jsonl", recordingBytes(4000));
        pass();
        QCOMPARE(m_uploader->status(older), MotionUploader::Status::Uploaded);
        QCOMPARE(m_uploader->status(newer), MotionUploader::Status::Uploaded);
        QVERIFY(!m_uploader->retryPending());
        for (const QString &name : { older, newer }) {
            const QString id = MotionCaptures::recordingId(*m_settings, name);
            // Compares with the plain file although the upload was gzip: what the server hands
            // back must be the unpacked bytes.
            QCOMPARE(stored(id), contents(name));
            const QJsonObject headers = listed(id).value("headers").toObject();
            QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/x-ndjson"));
            QCOMPARE(headers.value("content-encoding").toString(), QStringLiteral("gzip"));
            QCOMPARE(headers.value("x-recording-id").toString(), id);
            QCOMPARE(listed(id).value("user_id").toString(), QStringLiteral("u-ada"));
        }
        // Kept across a restart, and never sent again, even when the file changes.
        write(older, recordingBytes(5));
        m_settings = std::make_unique<AppSettings>(m_dir->filePath("settings.ini"));
        m_uploader = makeUploader();
        QCOMPARE(m_uploader->status(older), MotionUploader::Status::Uploaded);
        // The first pass has already made requests, so the check is that the count does not grow,
        // not that it is zero.
        const int before = m_server->requests(kPath);
        pass();
        QCOMPARE(m_server->requests(kPath), before);
    }

    // Every row expects a retry; only the status shown meanwhile differs. 404 and 501 show
    // Unavailable, the others Waiting. 202 is a success code in HTTP, yet it must not count as
    // accepted here. The last row has no status because no answer arrives.
    void failedAnswersRetryAMinuteLater_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<MotionUploader::Status>("shown");
        QTest::newRow("404") << 404 << false << MotionUploader::Status::Unavailable;
        QTest::newRow("501") << 501 << false << MotionUploader::Status::Unavailable;
        QTest::newRow("500") << 500 << false << MotionUploader::Status::Waiting;
        QTest::newRow("202") << 202 << false << MotionUploader::Status::Waiting;
        QTest::newRow("server down") << 0 << true << MotionUploader::Status::Waiting;
    }
    void failedAnswersRetryAMinuteLater()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(MotionUploader::Status, shown);
        const QString name = write("20260302-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        if (drop)
            m_server->stop(); // connections refused: a transport failure
        else
            m_server->server().setFaults(motionFault(status));
        pass();
        QCOMPARE(m_uploader->status(name), shown);
        QVERIFY(m_uploader->retryPending());
        // The client keeps the base URL it got in init(), so the retry can succeed only if the
        // server comes back at the same address.
        if (drop)
            QVERIFY(m_server->restart());
        m_server->server().setFaults({});
        // Created after the failed pass, so it counts the retry alone.
        QSignalSpy passes(m_uploader.get(), &MotionUploader::passFinished);
        // Stops just short of the minute; the further 0.1 s below reaches 60 s. The retry must
        // then start inside advance(), as isRunning() is checked before any event is processed.
        m_clock->advance(59.9);
        QCOMPARE(passes.size(), 0);
        QVERIFY(!m_uploader->isRunning());
        m_clock->advance(0.1);
        QVERIFY(m_uploader->isRunning());
        QVERIFY(passes.wait(30000));
        QCOMPARE(m_uploader->status(name), MotionUploader::Status::Uploaded);
        QVERIFY(!m_uploader->retryPending());
        // A 200 for a known recording counts as accepted, too.
        QCOMPARE(listed(MotionCaptures::recordingId(*m_settings, name)).value("footer").toBool(), true);
    }

    void aNewerFailureReplacesTheRetry()
    {
        write("20260302-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        m_server->server().setFaults(motionFault(500));
        pass();
        // With the first failure at 0 s, its retry is due at 60 s. The second failure at 30 s
        // moves that to 90 s, so nothing may run at 60 s and one pass must start at 90 s.
        m_clock->advance(30);
        m_uploader->uploadPending();
        // Can be set up after the start because a pass with a file to send needs the event loop
        // before it can finish.
        QSignalSpy passes(m_uploader.get(), &MotionUploader::passFinished);
        QVERIFY(passes.wait(30000));
        const int before = m_server->requests(kPath);
        m_clock->advance(30); // the first retry's time: replaced
        QVERIFY(!m_uploader->isRunning());
        m_clock->advance(30);
        QVERIFY(m_uploader->isRunning());
        QVERIFY(passes.wait(30000));
        // The fault is still active, so this retry fails too; one file in one pass makes exactly
        // one more request.
        QCOMPARE(m_server->requests(kPath), before + 1);
    }

    void emptyAndRunningRecordingsAreSkipped()
    {
        const QString empty = write("20260302-090000-lift-HG-E-2.jsonl", {});
        MotionLineWriter writer;
        // The captures folder already exists here, since write() made it for the empty file; the
        // writer then holds this recording open through the first pass.
        const QString runningPath = m_dir->filePath("captures/20260302-100000-lift-HG-E-2.jsonl");
        QCOMPARE(writer.open(runningPath, MotionRecordingHeader::fallbackLine(), 0).status,
            MotionLineWriter::OpenStatus::Opened);
        write("notes.txt", "not a recording");
        pass();
        QCOMPARE(m_server->requests(kPath), 0);
        // Skipped files get no entry in statuses(), yet status() still answers Waiting for a name
        // it has no entry for, as checked below.
        QVERIFY(m_uploader->statuses().isEmpty());
        QVERIFY(!m_uploader->retryPending());
        QCOMPARE(m_uploader->status(empty), MotionUploader::Status::Waiting);
        writer.close(MotionLines::footer(1, QDateTime::currentDateTimeUtc()));
        pass();
        QCOMPARE(m_uploader->status(QFileInfo(runningPath).fileName()), MotionUploader::Status::Uploaded);
        // One request in total: the closed recording went out, while the empty file and the text
        // file were passed over again.
        QCOMPARE(m_server->requests(kPath), 1);
    }

    void uploadPendingTwiceIsOnePass()
    {
        write("20260302-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        QSignalSpy passes(m_uploader.get(), &MotionUploader::passFinished);
        m_uploader->uploadPending();
        m_uploader->uploadPending();
        QVERIFY(passes.wait(30000));
        QVERIFY(!m_uploader->isRunning()); // no second pass was waiting
        QCOMPARE(passes.size(), 1);
        QCOMPARE(m_server->requests(kPath), 1);
    }

    // Forgetting has to clear the live status and also the name in the stored list, or the next
    // start would bring Uploaded back.
    void forgottenRecordingIsSentAgain()
    {
        const QString name = write("20260302-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        pass();
        m_uploader->forget(name);
        QCOMPARE(m_uploader->status(name), MotionUploader::Status::Waiting);
        QVERIFY(!m_settings->value(MotionUploader::kUploadedKey).toStringList().contains(name));
        pass();
        QCOMPARE(m_server->requests(kPath), 2);
        QCOMPARE(m_uploader->status(name), MotionUploader::Status::Uploaded);
    }

    // Only success outlives the uploader: the Unavailable of a failed file is gone in the new one,
    // which shows Waiting until it has tried for itself.
    void afterARestartTheRestIsWaiting()
    {
        const QString sent = write("20260301-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        pass();
        const QString failed = write("20260302-100000-lift-HG-E-2.jsonl", recordingBytes(3));
        m_server->server().setFaults(motionFault(404));
        pass();
        QCOMPARE(m_uploader->status(failed), MotionUploader::Status::Unavailable);
        m_uploader = makeUploader();
        QCOMPARE(m_uploader->status(sent), MotionUploader::Status::Uploaded);
        QCOMPARE(m_uploader->status(failed), MotionUploader::Status::Waiting);
    }

    // Each round draws a server error, a missing endpoint, a lost answer or no fault, and may
    // restart the app before or during a pass. The clock never moves, so no retry comes due and
    // each round starts its own passes.
    void chaosEndsWithEveryRecordingOnceByteForByte()
    {
        QList<QString> names;
        // The padded index makes the names differ, from 100000 to 100019, and the measurements
        // grow from 10 to 713.
        for (int i = 0; i < 20; ++i)
            names << write(QStringLiteral("20260302-10%1-lift-HG-E-2.jsonl").arg(i, 4, 10, QLatin1Char('0')),
                recordingBytes(10 + i * 37));
        // The fixed seed makes the drawn numbers repeat from run to run, though the timing of
        // network events can still vary.
        QRandomGenerator random(7);
        for (int round = 0; round < 60 && !allUploaded(names); ++round) {
            // 0 gives a 500, 1 a 404, 2 a lost answer, and 3 or 4 no fault.
            const int roll = round == 0 ? 2 : int(random.bounded(5)); // at least one lost answer
            DevFaults faults = motionFault(roll == 0 ? 500 : 404);
            // The upper bound is exclusive, so a fault is set for one to three requests.
            faults.count = int(random.bounded(1, 4));
            m_server->server().setFaults(roll < 2 ? faults : DevFaults {});
            if (roll == 2) {
                // The server keeps a recording, then the connection drops before its answer.
                m_server->holdAnswers(kPath);
                m_uploader->uploadPending();
                QTRY_VERIFY_WITH_TIMEOUT(!m_server->heldAnswers().isEmpty(), 30000);
                // Stopping comes before the release of held answers; the other way round the
                // answers could still reach the uploader and nothing would be lost.
                m_server->stop();
                m_server->stopHolding();
                QVERIFY(m_server->restart());
            }
            if (random.bounded(3) == 0)
                m_uploader = makeUploader(); // the app ended and started again
            m_uploader->uploadPending();
            if (random.bounded(2) == 0) {
                // And again, perhaps in the middle of a pass.
                for (int spin = int(random.bounded(200)); spin > 0; --spin)
                    QCoreApplication::processEvents();
                m_uploader = makeUploader();
                m_uploader->uploadPending();
            }
            // Watches the uploader left at the end of the round. Its pass may already be over, so
            // waiting without the isRunning() check could time out.
            QSignalSpy passes(m_uploader.get(), &MotionUploader::passFinished);
            if (m_uploader->isRunning())
                QVERIFY(passes.wait(30000));
        }
        m_server->server().setFaults({});
        pass();
        QVERIFY(allUploaded(names));
        const QJsonArray recordings = listing();
        // Equal counts mean that the resent recordings did not become second entries.
        QCOMPARE(recordings.size(), names.size());
        QVERIFY(m_server->requests(kPath) > names.size()); // some were sent more than once
        for (const QString &name : names)
            QCOMPARE(stored(MotionCaptures::recordingId(*m_settings, name)), contents(name));
    }

private:
    // Destroys the old uploader before building the new one. Assigning over it alone would leave
    // both alive on the same folder and settings while the new one is constructed.
    std::unique_ptr<MotionUploader> makeUploader()
    {
        m_uploader.reset();
        return std::make_unique<MotionUploader>(*m_api, *m_settings, *m_clock, m_dir->filePath("captures"));
    }

    /// Writes a file into the captures folder; its name.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(m_dir->filePath("captures"));
        QFile file(m_dir->filePath("captures/" + name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(name));
        file.write(bytes);
        return name;
    }
    // A file that cannot be opened reads as empty, so a comparison with a stored recording fails
    // instead of stopping the run.
    QByteArray contents(const QString &name) const
    {
        QFile file(m_dir->filePath("captures/" + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The spy is connected before the start because passFinished can be emitted inside
    // uploadPending(). A timeout marks the test as failed, but QVERIFY returns only from this
    // helper, so the calling test runs on.
    void pass()
    {
        QSignalSpy passes(m_uploader.get(), &MotionUploader::passFinished);
        m_uploader->uploadPending();
        if (passes.isEmpty()) // a pass with nothing to read ends at once
            QVERIFY(passes.wait(30000));
    }

    bool allUploaded(const QList<QString> &names) const
    {
        return std::all_of(names.begin(), names.end(), [this](const QString &name) {
            return m_uploader->status(name) == MotionUploader::Status::Uploaded;
        });
    }

    QByteArray stored(const QString &id)
    {
        return waitForTask(m_api->rawRequest("GET", "/__dev/motion?id=" + id, std::nullopt, {})).body;
    }
    QJsonArray listing()
    {
        const auto answer = waitForTask(m_api->rawRequest("GET", "/__dev/motion", std::nullopt, {}));
        return QJsonDocument::fromJson(answer.body).object().value("recordings").toArray();
    }
    // Fetches the whole listing on each call. An unknown id gives an empty object, whose fields
    // read as empty or false and so fail the callers' checks.
    QJsonObject listed(const QString &id)
    {
        for (const QJsonValue &recording : listing()) {
            if (recording.toObject().value("id").toString() == id)
                return recording.toObject();
        }
        return {};
    }

    // Members are destroyed in reverse order, so the uploader, declared last, goes before
    // everything it was built on.
    std::optional<QTemporaryDir> m_dir;
    std::optional<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MotionUploader> m_uploader;
};

QTEST_GUILESS_MAIN(TestMotionUploader)
#include "tst_motionuploader.moc"
