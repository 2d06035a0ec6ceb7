// SPDX-License-Identifier: MIT
// The recorder on a replayed ride: what each sensor writes, marks, the fused position, the
// live values, and the recordings that must not be lost (clashing names, unwritable folders,
// a crash before the stop).
#include "core/appsettings.h"
#include "motion/motioncapturerecorder.h"
#include "motion/motioncaptures.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Checks the recorder from the outside: moving the replay clock delivers the trace's events, the
// recorder writes them as JSON lines, and the tests read the file back and compare. The clock
// starts at 1000, the trace's `t0`, so an event at 1001.5 should appear in a recording begun at
// once with a time of 1.5. Each test gets a fresh folder, clock, replay, settings and recorder
// from init(). The three gps events differ only in accuracy, and the one with 0 is there to be
// dropped.
const QByteArray kTrace = R"({"type":"header","building":"HG","origin":{"lon":7.4,"lat":46.9},"t0":1000}
{"type":"motion","t":1000.04,"a":0.5}
{"type":"altimeter","t":1000.5,"relAltM":0.25}
{"type":"heading","t":1001,"deg":96.2,"accuracy":20}
{"type":"pedometer","t":1001,"steps":3}
{"type":"beacons","t":1001,"readings":[{"key":"101:3","rssi":-71}]}
{"type":"gps","t":1001.5,"lat":46.95,"lon":7.43,"accuracy":12}
{"type":"gps","t":1001.5,"lat":46.95,"lon":7.43,"accuracy":0}
{"type":"gps","t":1001.5,"lat":46.95,"lon":7.43,"accuracy":8}
{"type":"motion","t":1002.5,"a":0.1}
)";

// Splitting after the final newline leaves an empty piece, which is skipped. A file that can't be
// opened gives an empty list, and a line that is not valid JSON becomes an empty object, so it
// shows up as an empty type rather than vanishing.
QList<QJsonObject> linesOf(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

// Keeps file order, so a single comparison checks both which lines exist and their sequence.
QStringList typesOf(const QList<QJsonObject> &lines)
{
    QStringList types;
    for (const QJsonObject &line : lines)
        types << line.value("type").toString();
    return types;
}

// Matches stay in file order, so `at(1)` is the second line of that type.
QList<QJsonObject> ofType(const QList<QJsonObject> &lines, const QString &type)
{
    QList<QJsonObject> found;
    for (const QJsonObject &line : lines) {
        if (line.value("type").toString() == type)
            found << line;
    }
    return found;
}

} // namespace

class TestMotionCaptureRecorder : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test. The order follows the dependencies: the replay takes a pointer to the
    // clock, and the recorder takes pointers to the clock, feedback and settings, so it is built
    // last.
    void init()
    {
        m_dir.emplace();
        m_clock = std::make_unique<ReplayClock>(1000);
        m_replay = std::make_unique<SensorReplay>(*SensorTrace::parse(kTrace), m_clock.get());
        m_replay->setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        m_settings = std::make_unique<AppSettings>(m_dir->filePath("settings.ini"));
        m_feedback = std::make_unique<RecordingFeedback>();
        m_estimate.reset();
        m_recorder = makeRecorder(m_dir->filePath("captures"));
    }
    void cleanup()
    {
        // Teardown runs against the dependencies: the recorder goes while the clock and replay
        // still exist, then the replay, which holds the clock's pointer, and the clock last.
        m_recorder.reset();
        m_replay.reset();
        m_clock.reset();
    }

    // One jump to 1003 passes the last event at 1002.5, so the whole trace is delivered before the
    // stop. Eight of its nine events become lines, which with header and footer makes ten.
    void recordsEveryLineTypeOnTheSensorsClock()
    {
        startLift();
        m_clock->setNow(1003);
        const auto file = m_recorder->stop();
        QVERIFY(file);
        const QList<QJsonObject> lines = linesOf(*file);
        QCOMPARE(typesOf(lines),
            (QStringList {
                "header", "motion", "baro", "heading", "ped", "ble", "gps", "gps", "motion", "footer" }));
        const QJsonObject header = lines.first();
        QCOMPARE(header.value("recording_id").toString(),
            MotionCaptures::recordingId(*m_settings, QFileInfo(*file).fileName()));
        // The clock's 1000 s count from the Unix epoch: 16 minutes 40 seconds past midnight. The
        // stop at 1003 therefore reads 00:16:43 in the footer.
        QCOMPARE(header.value("started_at").toString(), QStringLiteral("1970-01-01T00:16:40.000Z"));
        // The name holds the start time, kind, building and the last part of each level id:
        // "QHV.HG.E" gives "E" and "QHV.HG.2" gives "2".
        QCOMPARE(QFileInfo(*file).fileName(), QStringLiteral("19700101-001640-lift-HG-E-2.jsonl"));
        QCOMPARE(lines.at(1).value("t").toDouble(), 0.04);
        QCOMPARE(lines.at(2).value("rel_alt_m").toDouble(), 0.25);
        QCOMPARE(ofType(lines, "gps").at(1).value("acc").toDouble(), 8.0); // accuracy 0 skipped
        QCOMPARE(ofType(lines, "gps").first().value("t").toDouble(), 1.5);
        // isNull() is false for a missing key, so this requires `cadence` to be written as an
        // explicit null when the trace has no value for it.
        QVERIFY(ofType(lines, "ped").first().value("cadence").isNull());
        QCOMPARE(ofType(lines, "ble").first().value("beacons").toArray().size(), 1);
        QCOMPARE(lines.last().value("ended_at").toString(), QStringLiteral("1970-01-01T00:16:43.000Z"));
        QCOMPARE(lines.last().value("t").toDouble(), 3.0);
        // The live values are read after the stop, so ending a recording must not clear them.
        QCOMPARE(m_recorder->relAltM(), std::optional<double>(0.25));
        QCOMPARE(m_recorder->steps(), 3);
        QCOMPARE(m_recorder->beaconsInScan(), 1);
    }

    // Without a running recording, stop, mark and the background notice must leave no signal,
    // feedback or flag behind. The second half repeats the stop after a real recording: it returns
    // nothing and adds no second file.
    void idleCallsChangeNothing()
    {
        QSignalSpy marks(m_recorder.get(), &MotionCaptureRecorder::marksChanged);
        QVERIFY(!m_recorder->stop());
        m_recorder->mark(QStringLiteral("doors closed"));
        m_recorder->appDidEnterBackground();
        QCOMPARE(marks.size(), 0);
        QVERIFY(m_feedback->log().isEmpty());
        QVERIFY(!m_recorder->backgroundedWhileRecording());
        startLift();
        QVERIFY(m_recorder->stop());
        QVERIFY(!m_recorder->stop());
        QCOMPARE(MotionCaptures::listRecordings(m_dir->filePath("captures")).size(), 1);
    }

    void aSecondStartWhileRecordingIsIgnored()
    {
        startLift();
        m_recorder->mark(QStringLiteral("a"));
        const QString first = m_recorder->currentFile();
        // The clock moves and the parameters differ, so a start that went through would show up as
        // another file name and a mark count of 0.
        m_clock->setNow(1001);
        m_recorder->start(MotionCaptureKind::Stairs, "NW", "E", "1", std::nullopt, {});
        QCOMPARE(m_recorder->currentFile(), first);
        QCOMPARE(m_recorder->marks(), 1);
        QCOMPARE(MotionCaptures::listRecordings(m_dir->filePath("captures")).size(), 1);
    }

    // The background notice counts as a mark of its own, so two calls to mark() and one notice
    // make three. Each of the three gives one "impact medium", after the "idle off" of the start.
    void marksAndTheBackgroundNotice()
    {
        startLift();
        m_recorder->mark(QStringLiteral("doors closed"), QStringLiteral("QHV.HG.E"));
        m_recorder->mark(QStringLiteral("moving"), QString());
        m_recorder->appDidEnterBackground();
        QCOMPARE(m_recorder->marks(), 3);
        QCOMPARE(m_recorder->lastMark(), std::optional<QString>("app_background"));
        QVERIFY(m_recorder->backgroundedWhileRecording());
        QCOMPARE(m_feedback->log(),
            (QStringList { "idle off", "impact medium", "impact medium", "impact medium" }));
        // The background notice puts everything on disk before the stop.
        m_recorder->writer().waitForIdle();
        const QList<QJsonObject> marks = ofType(linesOf(m_recorder->currentFile()), "mark");
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks.at(0).value("level").toString(), QStringLiteral("QHV.HG.E"));
        // An empty level must leave the key out altogether, unlike the explicit level of the first
        // mark.
        QVERIFY(!marks.at(1).contains("level"));
        QCOMPARE(marks.at(2).value("label").toString(), QStringLiteral("app_background"));
        m_recorder->stop();
        QCOMPARE(m_feedback->log().last(), QStringLiteral("idle on"));
    }

    // An estimate counts as new by its own time `t`, not by its content. Changing level and lift
    // state at the same `t` updates the live values but writes no line; moving `t` from 5.0 to 6.0
    // writes the second one.
    void oneFusedLinePerEstimate()
    {
        m_estimate = estimate(5.0, "QHV.HG.E");
        startLift();
        m_clock->setNow(1001.2);
        m_estimate->levelId = QStringLiteral("QHV.HG.1"); // the same estimate time: no new line
        m_estimate->inLift = true;
        m_clock->setNow(1001.6);
        QCOMPARE(m_recorder->fusedLevel(), std::optional<QString>("QHV.HG.1"));
        QVERIFY(m_recorder->inLift());
        m_estimate->t = 6.0;
        m_clock->setNow(1002.1);
        const QList<QJsonObject> lines = linesOf(*m_recorder->stop());
        const QList<QJsonObject> fused = ofType(lines, "fused");
        QCOMPARE(fused.size(), 2);
        QCOMPARE(lines.at(1).value("type").toString(), QStringLiteral("fused")); // right after the header
        QCOMPARE(fused.at(0).value("t").toDouble(), 0.0);
        // The line carries the recording's time, 2.0, and not the estimate's own 6.0.
        QCOMPARE(fused.at(1).value("t").toDouble(), 2.0);
        QCOMPARE(fused.at(1).value("mode").toString(), QStringLiteral("fused"));
        // The next recording writes the same estimate again at its start.
        startLift();
        // The estimate time last written must not carry over, or this recording would hold no
        // fused line at all.
        QCOMPARE(ofType(linesOf(*m_recorder->stop()), "fused").size(), 1);
    }

    // Separates what a new start clears from what it keeps. Altitude, steps, marks and last mark
    // begin afresh, while the beacon count and the fused level and mode still show the previous
    // values, even though the estimate source now returns none.
    void liveValuesAcrossRecordings()
    {
        m_estimate = estimate(5.0, "QHV.HG.E");
        startLift();
        m_recorder->mark(QStringLiteral("a"));
        m_clock->setNow(1002);
        const auto file = m_recorder->stop();
        // After the stop, `currentFile()` still names the finished recording; only the next start
        // replaces it.
        QCOMPARE(m_recorder->currentFile(), *file);
        QVERIFY(!m_recorder->isRecording());
        m_estimate.reset();
        // A start at 1002.2 instead of 1000 gives the second file a different time in its name.
        m_clock->setNow(1002.2);
        startLift();
        QVERIFY(m_recorder->currentFile() != *file);
        QCOMPARE(m_recorder->relAltM(), std::nullopt);
        QCOMPARE(m_recorder->steps(), 0);
        QCOMPARE(m_recorder->marks(), 0);
        QCOMPARE(m_recorder->lastMark(), std::nullopt);
        QCOMPARE(m_recorder->beaconsInScan(), 1);
        QCOMPARE(m_recorder->fusedLevel(), std::optional<QString>("QHV.HG.E"));
        QCOMPARE(m_recorder->fusedMode(), std::optional<QString>("fused"));
    }

    void unmeasuredBeaconsAreListedNotCounted()
    {
        startLift();
        // Of the three beacons only the first has a signal reading, -70; the other two have 0. The
        // live count is therefore 1, while the written line lists all three.
        m_replay->injectRanging({ 1000, { { 101, 1, -70, 1.5 }, { 101, 2, 0, -1 }, { 101, 3, 0, -1 } } });
        QCOMPARE(m_recorder->beaconsInScan(), 1);
        // An empty scan is still a result: it sets the count to 0 and writes a line with an empty
        // array.
        m_replay->injectRanging({ 1000, {} });
        QCOMPARE(m_recorder->beaconsInScan(), 0);
        const QList<QJsonObject> ble = ofType(linesOf(*m_recorder->stop()), "ble");
        QCOMPARE(ble.at(0).value("beacons").toArray().size(), 3);
        QCOMPARE(ble.at(1).value("beacons").toArray().size(), 0);
    }

    // The clock stands still, so both recordings ask for the same name. The second gets "-2"
    // appended after the target level's own "2", hence the ending "-2-2", and the mark in the
    // first file proves that it was not overwritten.
    void aClashGetsAFileAndIdentifierOfItsOwn()
    {
        startLift();
        m_recorder->mark(QStringLiteral("first ride"));
        const QString first = *m_recorder->stop();
        startLift(); // the same second, the same parameters
        const QString second = *m_recorder->stop();
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("19700101-001640-lift-HG-E-2-2.jsonl"));
        QCOMPARE(ofType(linesOf(first), "mark").size(), 1);
        const QString firstId = linesOf(first).first().value("recording_id").toString();
        const QString secondId = linesOf(second).first().value("recording_id").toString();
        QVERIFY(!firstId.isEmpty());
        QVERIFY(firstId != secondId);
        // The identifier must belong to the final name with its suffix, because the uploader looks
        // it up by file name.
        QCOMPARE(secondId, MotionCaptures::recordingId(*m_settings, QFileInfo(second).fileName()));
    }

    // A plain file occupies the folder's path, so the folder can't be created. The failed start
    // must look as if it never happened, apart from the error text: no recording signal, no
    // feedback and nothing to stop.
    void anUnwritableFolderFailsTheStart()
    {
        QFile blocker(m_dir->filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        m_recorder = makeRecorder(m_dir->filePath("blocked"));
        QSignalSpy recording(m_recorder.get(), &MotionCaptureRecorder::isRecordingChanged);
        startLift();
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(recording.size(), 0);
        QVERIFY2(m_recorder->lastError().startsWith("Couldn't create the recording file: "),
            qPrintable(m_recorder->lastError()));
        QVERIFY(m_feedback->log().isEmpty());
        QVERIFY(!m_recorder->stop());
    }

    // The header is on disk right after the start. At 4.9 s the trace's events have all been
    // delivered but are not yet in the file; at 5 s they are. With no stop there is no footer,
    // which is how a recording cut short looks.
    void aRecordingCutShortKeepsItsHeaderAndEveryFiveSeconds()
    {
        startLift();
        const QString path = m_recorder->currentFile();
        QCOMPARE(typesOf(linesOf(path)), QStringList { "header" });
        m_clock->setNow(1004.9);
        // Waiting for the writer makes sure that the missing lines were not merely still on their
        // way to disk.
        m_recorder->writer().waitForIdle();
        QCOMPARE(typesOf(linesOf(path)).size(), 1);
        m_clock->setNow(1005);
        m_recorder->writer().waitForIdle();
        QVERIFY(typesOf(linesOf(path)).contains("gps"));
        QVERIFY(!typesOf(linesOf(path)).contains("footer"));
    }

private:
    // The services hold plain pointers into this fixture, so the recorder must not outlive them.
    // The folder is a parameter so that a test can point the recorder at an unusable one.
    std::unique_ptr<MotionCaptureRecorder> makeRecorder(const QString &folder)
    {
        MotionCaptureRecorder::Services services;
        services.motionSensors = m_replay->motionSensorsFactory();
        services.locationManagers = m_replay->locationManagerFactory();
        services.clock = m_clock.get();
        services.feedback = m_feedback.get();
        services.settings = m_settings.get();
        services.folder = folder;
        services.appBuild = QStringLiteral("0.1.0");
        return std::make_unique<MotionCaptureRecorder>(services);
    }

    // The lambda reads `m_estimate` on each call, so a test can change or clear the estimate in
    // the middle of a recording.
    void startLift()
    {
        m_recorder->start(MotionCaptureKind::Lift, QStringLiteral("HG"), QStringLiteral("QHV.HG.E"),
            QStringLiteral("QHV.HG.2"), std::nullopt, QString(), [this] { return m_estimate; });
    }

    // Position, accuracy and source stay fixed; tests vary only the time, which decides whether a
    // line is written, and the level.
    static FusedEstimate estimate(double t, const char *level)
    {
        FusedEstimate e;
        e.lon = 7.4374;
        e.lat = 46.9509;
        e.levelId = QString::fromLatin1(level);
        e.accuracyM = 2.5;
        e.source = FusionSource::Fused;
        e.t = t;
        return e;
    }

    // Optional so that init() can replace it: emplace() destroys the old directory, and its files
    // with it, before making a new one.
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<ReplayClock> m_clock;
    std::unique_ptr<SensorReplay> m_replay;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<RecordingFeedback> m_feedback;
    std::optional<FusedEstimate> m_estimate;
    // Declared last, so it is also destroyed first if the fixture goes away without cleanup().
    std::unique_ptr<MotionCaptureRecorder> m_recorder;
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMotionCaptureRecorder)
#include "tst_motioncapturerecorder.moc"
