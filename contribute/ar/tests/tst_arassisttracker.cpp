// SPDX-License-Identifier: MIT
// The camera assistant over a session the test drives frame by frame, and over synthetic
// scenes: start and stop, overlay, segments, states, gates, walls, plates, teardown.
#include "contribute/ar/arassisttracker.h"
#include "platform/ar/recordingarsession.h"
#include "platform/ar/replayarsession.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/clock/manualclock.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "positioning/chunkbuffer.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <atomic>

using namespace qvn;

namespace {

// Delivers the frames a test pushes, on the tracker's queue, as a session would.
class DrivenSession : public ArSession
{
public:
    // `supported` and `depth` are set by a test before it calls `start`, to play devices with
    // fewer abilities.
    bool supported = true;
    bool depth = true;
    // The configuration of the latest `run`, through which a test sees what the tracker asked for.
    ArConfiguration lastRun;
    // Uptime in seconds. With the clock at 1024 the two differ by 960, so a frame stamped 65.625
    // is recorded as 1025.625.
    double now = 64;

    bool isWorldTrackingSupported() const override { return supported; }
    bool supportsSceneDepth() const override { return depth; }
    QList<QSize> videoFormats() const override { return { { 1920, 1440 }, { 640, 480 } }; }
    // The second argument is ignored, so this session cannot show whether a run resets tracking.
    void run(const ArConfiguration &configuration, bool) override { lastRun = configuration; }
    void pause() override { }
    std::optional<ArFrame> currentFrame() const override { return std::nullopt; }
    double uptime() const override { return now; }
    // Both pointers are borrowed from the tracker. `push`, `fail` and `interrupt` use them
    // unchecked, so they may be called just while a tracker is attached.
    void setDelegate(ArSessionDelegate *delegate, SerialQueue *queue) override
    {
        m_delegate = delegate;
        m_queue = queue;
    }

    void push(const ArFrame &frame)
    {
        // The frame is copied into the task, so a test can push the same frame again or change it
        // afterwards. Going through the queue keeps frames, failures and interruptions in the
        // order of the calls.
        m_queue->async([d = m_delegate, frame] { d->frameUpdated(frame); });
    }
    void fail()
    {
        m_queue->async([d = m_delegate] { d->sessionFailed(QStringLiteral("camera failed")); });
    }
    void interrupt()
    {
        m_queue->async([d = m_delegate] { d->sessionInterrupted(); });
    }

private:
    ArSessionDelegate *m_delegate = nullptr;
    SerialQueue *m_queue = nullptr;
};

// dt: seconds after the start's uptime; exact binary fractions keep the gates exact.
ArFrame frameAt(double dt, float x = 0, ArTrackingState state = ArTrackingState::Normal,
    ArTrackingReason reason = ArTrackingReason::None)
{
    ArFrame frame;
    frame.timestamp = 64 + dt;
    // Element 12 is the x position of the camera, which is all that the distance tests move.
    frame.transform[12] = x;
    frame.tracking = state;
    frame.reason = reason;
    return frame;
}

// Holds every recognition until the test lets it go.
class HeldRecognizer : public TextRecognizer
{
public:
    // Counts recognitions that have begun; acquiring it lets a test wait until one is really
    // running. Both semaphores are mutable because `recognize` is const.
    mutable QSemaphore entered;
    // Starts without permits, so a recognition blocks until the test releases one. One permit lets
    // one recognition finish.
    mutable QSemaphore release;
    QList<RecognizedLine> recognize(const QImage &, const TextRecognitionRequest &) const override
    {
        // Announced before blocking; the other way round, the test would wait for a signal that
        // could not come.
        entered.release();
        release.acquire();
        return { { QStringLiteral("HG E 04"), 0.9, QRectF(0.4, 0.4, 0.2, 0.1) } };
    }
};

// Reads the image it is given: fixed lines, and the size of each image it saw.
class ImageReadingRecognizer : public TextRecognizer
{
public:
    // Written during recognition and read by the test after the thread pool has finished, so it
    // needs no lock.
    mutable QList<QSize> seen;
    QList<RecognizedLine> recognize(const QImage &image, const TextRecognitionRequest &) const override
    {
        seen.append(image.size());
        return { { QStringLiteral("HG E 04"), 0.9, QRectF(0.45, 0.5, 0.1, 0.05) } };
    }
};

std::shared_ptr<const TextRecognizer> fixedLines(QStringList texts)
{
    QList<RecognizedLine> lines;
    // The lines share one box and one confidence, so just their text and order can influence the
    // reading.
    for (const QString &text : texts)
        lines.append({ text, 0.9, QRectF(0.45, 0.5, 0.1, 0.05) });
    return std::make_shared<FixtureTextRecognizer>(lines);
}

} // namespace

// The clock is a member shared by the slots and is not set back between them.
// `walkedDistanceAndStop` compares a time based on 1024, so it has to stay ahead of the slots that
// advance this clock; the recording test makes clocks of its own.
class TestArAssistTracker : public QObject
{
    Q_OBJECT

    ManualClock m_clock { 1024 };

    // Brings the tracker to rest: first the queue handles the delivered frames, then the main
    // thread runs what they posted. In the opposite order the properties would still show the old
    // values.
    void settle(ARAssistTracker &tracker)
    {
        tracker.drainQueue();
        QCoreApplication::sendPostedEvents();
    }
    // Draining takes the records out of the buffer, so a second call sees just what was written
    // since. A test that needs two streams has to drain once and keep the result. A stream without
    // records gives an empty list.
    static QList<nlohmann::json> stream(ChunkBuffer &buffer, const std::string &name)
    {
        auto streams = buffer.drain();
        QList<nlohmann::json> out;
        for (const auto &record : streams[name])
            out.append(record);
        return out;
    }
    // Joins kind and detail as "kind:detail" and leaves out the time, so events can be compared
    // without knowing when they were written.
    static QStringList kinds(const QList<nlohmann::json> &events)
    {
        QStringList out;
        for (const auto &event : events)
            out.append(
                QString::fromStdString(event[1].get<std::string>() + ":" + event[2].get<std::string>()));
        return out;
    }

private slots:
    void startStopAndOverlay()
    {
        DrivenSession session;
        ChunkBuffer buffer;
        // A tracker without a recogniser is valid; this test uses no plates.
        ARAssistTracker tracker(session, m_clock, nullptr);
        tracker.setOverlay(true); // before start: nothing
        QVERIFY(!tracker.overlay());
        tracker.start(buffer, true, false);
        // Asks for the overlay, so a second start that took effect would show both in `overlay()`
        // and as another start event.
        tracker.start(buffer, true, true); // the second start changes nothing
        QCOMPARE(tracker.state(), QStringLiteral("starting"));
        QVERIFY(!tracker.overlay() && tracker.lidarRequested());
        tracker.setOverlay(false); // same value: no event
        tracker.setOverlay(true);
        // The change reaches the session as a new run with plane detection, not just as a
        // property.
        QVERIFY(session.lastRun.horizontalPlanes);
        tracker.stop();
        tracker.stop();
        // One start, one overlay change and one stop remain of the seven calls. The start detail
        // is "lidar" because depth was both wished for and supported.
        QCOMPARE(kinds(stream(buffer, "events")),
            QStringList({ "arkit_start:lidar", "arkit_overlay:on", "arkit_stop:" }));
        QVERIFY(!tracker.running() && !tracker.overlay());
    }

    void withoutWorldTrackingOrDepth()
    {
        DrivenSession session;
        session.supported = false;
        ChunkBuffer buffer;
        ARAssistTracker tracker(session, m_clock, nullptr);
        tracker.start(buffer, true, false);
        QVERIFY(!tracker.running());
        // A refused start leaves no event behind either, and the same tracker can be started later
        // once the session supports tracking.
        QVERIFY(buffer.isEmpty());

        session.supported = true;
        session.depth = false;
        tracker.start(buffer, true, false);
        ArFrame frame = frameAt(0);
        // The frame carries a depth map although the session does not support depth; no walls may
        // be recorded from it.
        frame.depth = std::make_shared<const ArSceneDepth>(
            ArSceneDepth { QSize(9, 9), std::vector<float>(81, 1), {} });
        session.push(frame);
        settle(tracker);
        const auto streams = buffer.drain();
        // "vio" instead of "lidar": the detail tells what is used, not what was wished for.
        QCOMPARE(streams.at("events").front()[2].get<std::string>(), std::string("vio"));
        QVERIFY(!streams.count("walls"));
        QVERIFY(!tracker.wallLeft() && !tracker.wallRight());
    }

    void segmentsAndStates()
    {
        DrivenSession session;
        ChunkBuffer buffer;
        ARAssistTracker tracker(session, m_clock, nullptr);
        tracker.start(buffer, false, false);
        // Created after `start`, so the change from "off" to "starting" is not counted.
        QSignalSpy states(&tracker, &ARAssistTracker::stateChanged);
        using S = ArTrackingState;
        using R = ArTrackingReason;
        // The frames are 0.125 s apart, more than the 0.1 s between pose records, so each of the
        // seven leaves a record and the lists below can be matched frame by frame.
        session.push(frameAt(0, 0, S::Limited, R::Initializing));
        session.push(frameAt(0.125, 0, S::Limited, R::ExcessiveMotion));
        session.push(frameAt(0.25, 0, S::Normal));
        session.push(frameAt(0.375, 0, S::NotAvailable));
        // A second lost frame in a row must not open another segment; the number rises on entering
        // the lost state.
        session.push(frameAt(0.5, 0, S::NotAvailable));
        session.push(frameAt(0.625, 0, S::Limited, R::Other));
        session.fail();
        session.interrupt();
        session.push(frameAt(0.75, 0, S::Normal));
        settle(tracker);
        QList<int> reasons, segments;
        for (const auto &pose : stream(buffer, "arkit_pose")) {
            // The positions used below depend on this length: 9 is the reason code and 10 the
            // segment.
            QCOMPARE(pose.size(), size_t(11));
            reasons.append(pose[9].get<int>());
            segments.append(pose[10].get<int>());
        }
        QCOMPARE(reasons, QList<int>({ 1, 2, 0, 0, 0, 9, 0 }));
        // The loss raises the segment from 0 to 1, then the failure and the interruption add one
        // apiece with no frame between them, so the next pose jumps from 1 to 3.
        QCOMPARE(segments, QList<int>({ 0, 0, 0, 1, 1, 1, 3 }));
        // The limited state keeps the reason that entered it; the failure shows until frames resume.
        QCOMPARE(tracker.state(), QStringLiteral("normal"));
        QCOMPARE(states.count(), 6); // starting→initializing→normal→lost→relocalizing→error→normal
        QCOMPARE(tracker.pose()->segment, 3);
    }

    void walkedDistanceAndStop()
    {
        DrivenSession session;
        ChunkBuffer buffer;
        ARAssistTracker tracker(session, m_clock, nullptr);
        tracker.start(buffer, false, false);
        session.push(frameAt(0, 0));
        session.push(frameAt(0.5, 0.75f));
        session.push(frameAt(1.0, 1.75f)); // 1.0 m: a jump
        session.push(frameAt(1.5, 2.0f));
        settle(tracker);
        // 0.75 m and 0.25 m are added, and the 1.0 m step between them is left out. After the
        // jump, counting goes on from the new position, 1.75.
        QCOMPARE(tracker.distanceSinceMark(), 1.0);
        QVERIFY(tracker.pose());
        tracker.stop();
        QVERIFY(!tracker.pose());
        QCOMPARE(tracker.state(), QStringLiteral("off"));
        // Stopping clears the pose and the state but leaves the last distance readable.
        QCOMPARE(tracker.distanceSinceMark(), 1.0);

        // A restart resets the walked distance but keeps the frame-time gates.
        (void)buffer.drain();
        tracker.start(buffer, false, false);
        // The last pose before the stop was at 1.5. This frame is 0.0625 s later and is held back,
        // while the next is 0.125 s later and is recorded, which leaves one pose.
        session.push(frameAt(1.5625, 2.5f));
        session.push(frameAt(1.625, 2.5f));
        settle(tracker);
        const QList<nlohmann::json> poses = stream(buffer, "arkit_pose");
        QCOMPARE(poses.size(), 1);
        QCOMPARE(poses.front()[0].get<double>(), 1025.625); // 0.1 s after the last pose before the stop
        tracker.resetMark();
        // Read without `settle`: the property must be zero as soon as `resetMark` returns.
        QCOMPARE(tracker.distanceSinceMark(), 0.0);
    }

    void plates_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("room"); // empty: no reading reaches the owner
        QTest::newRow("room") << QStringList { "HG E 04", "Treppe" } << "HG E 04";
        // A floor and a sign are recognised but give no room code, so `onPlate` must not be
        // called.
        QTest::newRow("floor and sign only") << QStringList { "ETAGE E", "Treppe" } << "";
    }
    void plates()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, room);
        SyntheticArSession session(m_clock, SyntheticArScene::plateWalk());
        ChunkBuffer buffer;
        ARAssistTracker tracker(session, m_clock, fixedLines(lines));
        QStringList read;
        tracker.onPlate
            = [&](const PlateOCR::Reading &reading, double) { read.append(reading.room.value_or("")); };
        // The codes are set before reading is switched on, as the tracker requires.
        tracker.ocrCodes = { "HG", "NW" };
        tracker.start(buffer, true, false);
        tracker.setOcrEnabled(true);
        // Two seconds in four steps leave time for more than one reading, so the check below looks
        // at the first room and not at the number of readings. Within a step the order matters:
        // make the frames, let recognition end, then deliver its result to the main thread.
        for (int i = 0; i < 4; ++i) {
            m_clock.advance(0.5);
            session.drain();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(read.isEmpty(), room.isEmpty());
        if (!room.isEmpty())
            QCOMPARE(read.first(), room);
        tracker.stop();
        // Nothing recognised and no picture reaches the buffer.
        const ChunkBuffer::Object written = buffer.drainAll();
        // Checks the stream names first, then the dumped content, so plate text would be found
        // even inside a permitted stream.
        for (const auto &[key, value] : written)
            QVERIFY(key == "events" || key == "arkit_pose" || key == "walls");
        const QString chunk = QString::fromStdString(nlohmann::json(written).dump());
        QVERIFY(!chunk.contains("HG E") && !chunk.contains("Treppe") && !chunk.contains("ETAGE"));
    }

    void plateReadWithTesseract()
    {
        SyntheticArScene scene = SyntheticArScene::plateWalk();
        // Holds the camera where the walk is at second 10, so the picture does not depend on how
        // far the clock has moved.
        const auto pose = scene.track(10);
        scene.track = [pose](double) { return pose; };
        SyntheticArSession session(m_clock, scene);
        ChunkBuffer buffer;
        ARAssistTracker tracker(session, m_clock, std::make_shared<TesseractTextRecognizer>());
        std::optional<PlateOCR::Reading> read;
        tracker.onPlate = [&](const PlateOCR::Reading &reading, double) { read = reading; };
        tracker.ocrCodes = { "HG", "NW" };
        tracker.start(buffer, false, true); // the overlay's full-size picture
        tracker.setOcrEnabled(true);
        m_clock.advance(0.1);
        session.drain();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        // Must come before the next line, which dereferences the reading.
        QVERIFY(read);
        QCOMPARE(read->room, QStringLiteral("HG E 04"));
    }

    void wallsFromSyntheticCorridor()
    {
        SyntheticArSession session(m_clock, SyntheticArScene::corridorWalk());
        ChunkBuffer buffer;
        ARAssistTracker tracker(session, m_clock, nullptr);
        tracker.start(buffer, true, false);
        // One second covers the 0.5 s spacing of wall records, so at least one is due.
        m_clock.advance(1.0);
        session.drain();
        QCoreApplication::sendPostedEvents();
        QVERIFY(tracker.wallLeft() && std::abs(*tracker.wallLeft() - 0.9) < 0.05);
        QVERIFY(tracker.wallRight() && std::abs(*tracker.wallRight() - 1.1) < 0.05);
        QVERIFY(!stream(buffer, "walls").isEmpty());
        // A lower bound is enough here, as the published distance can trail the walk.
        QVERIFY(tracker.distanceSinceMark() > 0.5);
    }

    void replayGivesTheSameRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("walk.ndjson");
        nlohmann::json recorded;
        {
            // Both runs use a clock of their own starting at 1024; otherwise the recorded times
            // would differ. The enclosing block also destroys the recording session before its
            // file is read.
            ManualClock clock(1024);
            SyntheticArScene scene = SyntheticArScene::corridorWalk();
            // Limited tracking at the start, a loss from 0.8 s, a failure at 1.3 s and an
            // interruption from 1.6 to 1.8 s put the different kinds of session input into the
            // log.
            scene.tracking = { { 0, 0.25, ArTrackingState::Limited, ArTrackingReason::Initializing },
                { 0.8, 1.0, ArTrackingState::NotAvailable, ArTrackingReason::None } };
            scene.failures = { { 1.3, QStringLiteral("The camera's sensor failed.") } };
            scene.interruptions = { { 1.6, 1.8 } };
            SyntheticArSession synthetic(clock, scene);
            // Failures and interruptions come between frames, while the main thread runs ahead.
            RecordingArSession recording(synthetic, path, 1e9);
            QVERIFY(recording.isRecording());
            ChunkBuffer buffer;
            ARAssistTracker tracker(recording, clock, nullptr);
            tracker.start(buffer, true, false);
            // Eight steps of 0.3 s make 2.4 s, which runs past the end of the interruption at 1.8
            // s. The replay below must take the same steps.
            for (int i = 0; i < 8; ++i) {
                clock.advance(0.3);
                synthetic.drain();
            }
            QCoreApplication::sendPostedEvents();
            tracker.stop();
            recorded = nlohmann::json(buffer.drainAll());
        }
        const auto log = ArFrameLog::read(path);
        QVERIFY(log);
        QVERIFY(log->errors.isEmpty());
        ManualClock clock(1024);
        ReplayArSession replay(clock, *log);
        ChunkBuffer buffer;
        ARAssistTracker tracker(replay, clock, nullptr);
        // Same arguments as in the recorded run, since they decide the start event and whether
        // walls are written.
        tracker.start(buffer, true, false);
        for (int i = 0; i < 8; ++i) {
            clock.advance(0.3);
            replay.drain();
        }
        QCoreApplication::sendPostedEvents();
        tracker.stop();
        const nlohmann::json replayed = nlohmann::json(buffer.drainAll());
        // Guards against a comparison that would succeed because both runs had recorded too
        // little.
        QVERIFY(recorded.contains("walls") && recorded.contains("arkit_pose"));
        QCOMPARE(recorded["events"].size(), size_t(4)); // start, error, interruption, stop
        const std::string a = replayed.dump(), b = recorded.dump();
        // Finds the first character that differs, so a failure shows up to 80 characters before it
        // and the text after it instead of two whole dumps. If the texts are equal, their ends are
        // compared.
        const size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
        QCOMPARE(QString::fromStdString(a.substr(at > 80 ? at - 80 : 0, 160)),
            QString::fromStdString(b.substr(at > 80 ? at - 80 : 0, 160)));
    }

    // The synthetic walks kept beside the frame log's tests (a few seconds each, pictures only
    // now and then), replayed through the tracker as a walk runs it, plates read by Tesseract.
    void committedReplays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QList<int>>("states"); // the poses' state codes, repeats folded
        QTest::addColumn<QList<int>>("segments"); // the poses' segments, repeats folded
        QTest::addColumn<double>("walkedMin"); // metres
        QTest::addColumn<double>("walkedMax");
        QTest::addColumn<QStringList>("rooms"); // plates read
        // 6.6 m straight up to the plate, the last picture 1.4 m before it.
        QTest::newRow("plates") << "plates" << QStringList { "arkit_start:vio", "arkit_stop:" }
                                << QList<int> { 2 } << QList<int> { 0 } << 6.5 << 6.6
                                << QStringList { "HG E 04" };
        // 10.8 m in 9 s, of which 7.2 m with normal tracking; the walked distance is published
        // every half second. Limited, normal, fast motion, normal, lost, normal; a segment
        // each for the loss, the failure and the interruption.
        QTest::newRow("dropouts") << "dropouts"
                                  << QStringList { "arkit_start:vio",
                                         "arkit_error:The camera's sensor failed.",
                                         "arkit_interrupted:", "arkit_stop:" }
                                  << QList<int> { 1, 2, 1, 2, 0, 2 } << QList<int> { 0, 1, 2, 3 } << 6.0
                                  << 7.2 << QStringList {};
    }
    void committedReplays()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, events);
        QFETCH(QList<int>, states);
        QFETCH(QList<int>, segments);
        QFETCH(double, walkedMin);
        QFETCH(double, walkedMax);
        QFETCH(QStringList, rooms);
        // The variable must name the source directory. If it is not set, the path starts at
        // /platform, and the check below fails showing that path.
        const QString path = qEnvironmentVariable("QVN_SOURCE_DIR")
            + QStringLiteral("/platform/ar/tests/data/") + name + QStringLiteral(".ndjson");
        const auto log = ArFrameLog::read(path);
        QVERIFY2(log, qPrintable(path));
        QVERIFY(log->errors.isEmpty());
        ReplayArSession replay(m_clock, *log);
        ChunkBuffer buffer;
        ARAssistTracker tracker(replay, m_clock, std::make_shared<TesseractTextRecognizer>());
        QStringList read;
        // Dereferenced without a test, relying on the tracker to pass on just readings with a room
        // code.
        tracker.onPlate = [&](const PlateOCR::Reading &reading, double) { read.append(*reading.room); };
        tracker.ocrCodes = { "HG", "NW" };
        tracker.start(buffer, false, false);
        tracker.setOcrEnabled(true);
        // Runs until the log ends, whatever its length. Waiting for the pool at each step lets a
        // reading finish before more frames arrive, so a slow recogniser does not change which
        // pictures are read.
        while (!replay.finished()) {
            m_clock.advance(0.1);
            replay.drain();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
        tracker.stop();
        // Drained once and kept, because events and poses both come from this result.
        auto streams = buffer.drain();
        QStringList seenEvents;
        for (const auto &event : streams["events"])
            seenEvents.append(
                QString::fromStdString(event[1].get<std::string>() + ":" + event[2].get<std::string>()));
        QList<int> seenStates, seenSegments;
        for (const auto &pose : streams["arkit_pose"]) {
            // Folds repeats: states 1, 1, 2, 2, 1 become 1, 2, 1, so a return to an earlier state
            // stays visible.
            if (seenStates.isEmpty() || seenStates.last() != pose[8].get<int>())
                seenStates.append(pose[8].get<int>());
            if (seenSegments.isEmpty() || seenSegments.last() != pose[10].get<int>())
                seenSegments.append(pose[10].get<int>());
        }
        QCOMPARE(seenEvents, events);
        QCOMPARE(seenStates, states);
        QCOMPARE(seenSegments, segments);
        // A range, because the distance is published at intervals and the last part of a walk may
        // be missing.
        QVERIFY2(tracker.distanceSinceMark() >= walkedMin && tracker.distanceSinceMark() <= walkedMax,
            qPrintable(QString::number(tracker.distanceSinceMark())));
        // Compares the whole list, so a second reading of the same plate would fail as well.
        QCOMPARE(read, rooms);
    }

    void pictureDrawnOnlyForARecognizerThatReadsIt_data()
    {
        QTest::addColumn<QString>("recognizer");
        QTest::addColumn<QStringList>("rooms");
        QTest::addColumn<int>("drawn");
        QTest::newRow("reads the image") << "image" << QStringList { "HG E 04" } << 1;
        // The room arrives although no picture is drawn, since this recogniser does not look at
        // the image.
        QTest::newRow("fixed lines") << "fixture" << QStringList { "HG E 04" } << 0;
        QTest::newRow("none") << "none" << QStringList {} << 0;
    }
    void pictureDrawnOnlyForARecognizerThatReadsIt()
    {
        QFETCH(QString, recognizer);
        QFETCH(QStringList, rooms);
        QFETCH(int, drawn);
        DrivenSession session;
        // Made for each row, also where it is not chosen, so that its empty `seen` can be checked
        // there too.
        auto reading = std::make_shared<ImageReadingRecognizer>();
        ChunkBuffer buffer;
        std::shared_ptr<const TextRecognizer> chosen;
        if (recognizer == "image")
            chosen = reading;
        else if (recognizer == "fixture")
            chosen = fixedLines({ "HG E 04" });
        ARAssistTracker tracker(session, m_clock, chosen);
        QStringList read;
        tracker.onPlate
            = [&](const PlateOCR::Reading &plate, double) { read.append(plate.room.value_or("")); };
        tracker.ocrCodes = { "HG" };
        tracker.start(buffer, false, false);
        tracker.setOcrEnabled(true);
        // Atomic because the picture is drawn outside the main thread.
        std::atomic<int> pictures = 0;
        ArFrame frame = frameAt(0);
        // The image is a function that runs when somebody asks for the picture, which is what
        // makes drawing countable.
        frame.image = [&pictures] {
            ++pictures;
            return QImage(48, 64, QImage::Format_RGB32);
        };
        session.push(frame);
        // Handling the frame starts the reading, so this comes before waiting for the pool; the
        // events sent after the wait deliver the result.
        settle(tracker);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(read, rooms);
        QCOMPARE(pictures.load(), drawn);
        // The 48×64 picture is turned by a quarter to 64×48 and, being narrower than 1440, is not
        // scaled.
        QCOMPARE(reading->seen, drawn ? QList<QSize> { QSize(64, 48) } : QList<QSize> {}); // upright
        tracker.stop();
    }

    void destroyedWhileReading()
    {
        DrivenSession session;
        auto recognizer = std::make_shared<HeldRecognizer>();
        ChunkBuffer buffer;
        // Lives outside the block, like the recogniser and the buffer, because it is checked after
        // the tracker is gone.
        int delivered = 0;
        {
            ARAssistTracker tracker(session, m_clock, recognizer);
            tracker.onPlate = [&](const PlateOCR::Reading &, double) { ++delivered; };
            tracker.ocrCodes = { "HG" };
            tracker.start(buffer, false, false);
            tracker.setOcrEnabled(true);
            ArFrame frame = frameAt(0);
            frame.image = [] { return QImage(64, 48, QImage::Format_RGB32); };
            session.push(frame);
            // The same frame again while the first may still be read; it must not start another
            // recognition. One would block for good, as a single permit is released below.
            session.push(frame);
            // Waits until recognition is running, so that the tracker is certainly destroyed in
            // the middle of it.
            recognizer->entered.acquire();
            QVERIFY(tracker.plateReadingBusy());
        }
        // Released after the block has ended, so the destructor must not wait for the recognition;
        // if it did, the test would hang here.
        recognizer->release.release();
        QThreadPool::globalInstance()->waitForDone();
        // Gives a result posted by the late reading the chance to run, so the zero below shows
        // that it was dropped and not just pending.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, 0);
    }
};

// Creates the application object whose posted events the tests send by hand.
QTEST_MAIN(TestArAssistTracker)
#include "tst_arassisttracker.moc"
