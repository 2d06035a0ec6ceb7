// SPDX-License-Identifier: MIT
// The hunt controller on a replayed sensor rig, a replay clock and a scripted server: pending
// sightings and their uploads, the session, selection, awards, staleness, placements and
// positions that are not numbers.
#include "contribute/api/contributeapierror.h"
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/bracketingtranslator.h"
#include "core/waitfortask.h"
#include "hunt/beaconhuntcontroller.h"
#include "hunt/huntpositionsnapshot.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"
#include "venue/store/venuestore.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

/// The server's answers by path; anything else gets an empty list.
std::shared_ptr<test::RecordingContributeAPI> scriptedAPI(Clock &clock)
{
    auto api = std::make_shared<test::RecordingContributeAPI>();
    api->otherwise = { R"({"items":[]})", 200 };
    // With the clock set, delayS counts in replay time: a delayed answer arrives when a test
    // advances the clock, not after real seconds.
    api->clock = &clock;
    return api;
}

// Holds one controller and the fakes it runs on. The clock is declared before the replay and the
// API because both take its address. The position callback captures this, so a Rig has to stay
// where it was built, and a test may change position at any time after construction.
struct Rig
{
    // Starts at 1000, the same as the trace header's t0, so the timestamps expected in the tests
    // count up from 1000.
    ReplayClock clock { 1000 };
    SensorReplay replay { *SensorTrace::parse("{\"type\":\"header\",\"t0\":1000}\n"), &clock };
    RecordingFeedback feedback;
    std::shared_ptr<test::RecordingContributeAPI> api = scriptedAPI(clock);
    std::optional<PositionSnapshot> position;
    QPointer<BeaconHuntController> hunt;

    Rig()
    {
        // Permission is in place before the controller exists; a test that wants a refusal
        // overrides it before calling start().
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        // The last member, the venue store factory, stays empty here;
        // venueStoreIsMadeOnceAndLeftUnloaded passes a real one.
        BeaconHuntController::Services services { api, replay.locationManagerFactory(),
            replay.motionSensorsFactory(), &clock, &feedback, QStringLiteral("HG"),
            [this] { return position; }, {} };
        hunt = new BeaconHuntController(std::move(services));
    }
    // Runs before the members are destroyed, so the controller goes while its clock, replay and
    // feedback still exist. If release() has already led to its deletion, the QPointer is null and
    // this does nothing.
    ~Rig() { delete hunt; }

    // Feeds one second of readings straight to the controller, past the scanner. The readings are
    // taken in before the clock moves, so the first window is stamped 1000, the second 1001 and so
    // on.
    void window(QList<BeaconReading> readings)
    {
        hunt->ingest(readings);
        clock.advance(1);
    }
};

BeaconHuntItemDTO item(const QString &key)
{
    BeaconHuntItemDTO i;
    i.key = key;
    return i;
}

// Builds an answer whose awards are keyed "0", "1", "2" and so on, all worth the same points, so a
// test can tell by the key which ones were kept.
QByteArray awardsAnswer(int count, int points)
{
    QJsonArray awards;
    for (int i = 0; i < count; ++i)
        awards.append(
            QJsonObject { { "kind", "placement" }, { "key", QString::number(i) }, { "points", points } });
    return QJsonDocument(QJsonObject { { "points", awards } }).toJson();
}

} // namespace

// The tests move time by advancing a replay clock, so ranging windows, upload delays and reload
// intervals pass without real waiting.
class TestBeaconHuntController : public QObject
{
    Q_OBJECT
private slots:
    // Per beacon, the strongest reading is kept with the time it was first reached. The windows
    // fall at 1000, 1001, 1002 and 1003. 1:1 reads -70, -75 and -70 again, and the tie keeps 1000.
    // 1:3 repeats -80 and keeps 1000 too, until -60 replaces it at 1003.
    void pendingKeepsTheStrongestFirstSighting()
    {
        Rig rig;
        rig.window({ { "1:1", -70 }, { "1:2", 0 }, { "1:3", -80 } });
        rig.window({ { "1:1", -75 }, { "1:3", -80 } });
        rig.window({ { "1:1", -70 } });
        // A strength of 0 means no usable reading. Taken as a number it would beat every negative
        // strength, so it must not count as heard or pending.
        QVERIFY(!rig.hunt->heardNow().contains("1:2"));
        QVERIFY(!rig.hunt->pending().contains("1:2"));
        QCOMPARE(rig.hunt->pending().value("1:1").rssi, -70.0);
        QCOMPARE(rig.hunt->pending().value("1:1").ts, 1000.0);
        QCOMPARE(rig.hunt->pending().value("1:3").ts, 1000.0);
        rig.window({ { "1:3", -60 } });
        QCOMPARE(rig.hunt->pending().value("1:3").ts, 1003.0);
    }

    void uploadsTheStrongest500AndKeepsTheRest()
    {
        Rig rig;
        QList<BeaconReading> window;
        // Each reading is 0.1 dB weaker than the one before, from -40.0 for 7:0 down to -99.9 for
        // 7:599, so the strongest 500 are exactly 7:0 to 7:499.
        for (int i = 0; i < 600; ++i)
            window.append({ QStringLiteral("7:%1").arg(i), -40.0 - i * 0.1 });
        rig.window(window);
        QVERIFY(waitForTask(rig.hunt->flushSightings()));
        const auto uploads = rig.api->to("/api/beacons/sightings");
        QCOMPARE(uploads.size(), 1);
        const QJsonArray items = uploads[0].json().value("items").toArray();
        QCOMPARE(items.size(), 500);
        // The items go out strongest first, so the cut at 500 shows in the last key.
        QCOMPARE(items.first()["key"].toString(), QStringLiteral("7:0"));
        QCOMPARE(items.last()["key"].toString(), QStringLiteral("7:499"));
        QCOMPARE(uploads[0].json().value("session_id").toString(), rig.hunt->sessionId());
        // The fake's answer carries no accepted count, so this total counts the sightings that
        // went out in a successful upload.
        QCOMPARE(rig.hunt->sightingsSent(), 500);
        // The weakest hundred wait for the next upload instead of vanishing.
        QCOMPARE(rig.hunt->pending().size(), 100);
        QVERIFY(waitForTask(rig.hunt->flushSightings()));
        QCOMPARE(rig.hunt->sightingsSent(), 600);
        QVERIFY(rig.hunt->pending().isEmpty());
    }

    // Sightings leave pending when an upload starts and return when it fails. On return they meet
    // whatever was heard meanwhile, and the stronger reading of each beacon must win.
    void failedUploadMergesBack()
    {
        Rig rig;
        rig.api->byPath.insert("/api/beacons/sightings", { "down", 503 });
        // Holds the answer back for one second of replay time, which leaves room to hear more
        // while the request is under way.
        rig.api->delayS = 1;
        rig.window({ { "1:1", -65 }, { "1:2", -65 } });
        // The coroutine runs up to its first wait as soon as it is called, so pending can be
        // checked before the task is awaited.
        auto flush = rig.hunt->flushSightings();
        QVERIFY(rig.hunt->pending().isEmpty()); // taken whole before the request
        // The clock has not moved, so the upload is still open. 1:1 is now stronger than the -65
        // sent and must stay at -60; 1:2 is weaker and must go back to -65.
        rig.hunt->ingest({ { "1:1", -60 }, { "1:2", -80 } });
        rig.clock.advance(1);
        QVERIFY(!waitForTask(std::move(flush)));
        QCOMPARE(rig.hunt->pending().value("1:1").rssi, -60.0);
        QCOMPARE(rig.hunt->pending().value("1:2").rssi, -65.0);
        QCOMPARE(rig.hunt->sightingsSent(), 0);
    }

    void sessionStartsOnceAndStopFlushes()
    {
        Rig rig;
        // Stopping a controller that never started sends nothing and leaves the idle setting
        // alone.
        rig.hunt->stop();
        QVERIFY(rig.api->sent.isEmpty());
        const QString session = rig.hunt->sessionId();
        rig.hunt->start();
        // A second start() while running changes nothing: one list request and one "idle off".
        rig.hunt->start();
        QCOMPARE(rig.api->to("/api/beacons/hunt").size(), 1);
        // With no position known, the list is asked for by building instead of by lat and lon.
        QCOMPARE(rig.api->to("/api/beacons/hunt")[0].path,
            QStringLiteral("/api/beacons/hunt?building=HG&limit=12"));
        QCOMPARE(rig.feedback.log(), QStringList { "idle off" });
        rig.window({ { "1:1", -70 } });
        rig.hunt->stop();
        // The sighting is only a second old, so this upload comes from stop() and not from the
        // regular one.
        QCOMPARE(rig.api->to("/api/beacons/sightings").size(), 1);
        QCOMPARE(rig.feedback.log(), (QStringList { "idle off", "idle on" }));
        rig.hunt->start();
        // The session id belongs to the controller, not to a run, so uploads before and after a
        // pause share it.
        QCOMPARE(rig.hunt->sessionId(), session);
    }

    // Both timers run on the replay clock. Twenty one-second windows give uploads at about 10 s
    // and 20 s, while the list loaded at the start is still fresh enough to keep.
    void loopUploadsEveryTenSecondsAndReloadsWhenStale()
    {
        Rig rig;
        rig.position = PositionSnapshot { "Q.HG.E", 0, 0, 7.1, 51.1, 3 };
        rig.hunt->start();
        QCOMPARE(rig.api->to("/api/beacons/hunt").size(), 1);
        for (int s = 0; s < 20; ++s)
            rig.window({ { "1:1", -70.0 - s } });
        QCOMPARE(rig.hunt->scannerState(), QStringLiteral("ranging"));
        QCOMPARE(rig.api->to("/api/beacons/sightings").size(), 2);
        QCOMPARE(rig.api->to("/api/beacons/hunt").size(), 1); // 20 s, same place
        // No position change here: age alone makes the list stale somewhere between 20 s and 32 s.
        rig.clock.advance(12); // 32 s
        QCOMPARE(rig.api->to("/api/beacons/hunt").size(), 2);
        // The list has just been reloaded, so only the move from x = 0 to 16 can trigger this one.
        // lon and lat stay the same, so the distance is measured on x and y.
        rig.position->x = 16; // moved more than 15 m
        rig.clock.advance(2);
        QCOMPARE(rig.api->to("/api/beacons/hunt").size(), 3);
        rig.hunt->stop();
    }

    // Sends beacons through the replayed location manager instead of ingest(), so the scanner has
    // to be started and has to close its windows as the clock moves. Major 4 and minor 1021 become
    // the key "4:1021".
    void windowsArriveThroughTheScanner()
    {
        Rig rig;
        rig.hunt->start();
        for (int s = 0; s < 3; ++s) {
            RangedBeacon beacon;
            beacon.major = 4;
            beacon.minor = 1021;
            beacon.rssi = -70 - s;
            rig.replay.injectRanging({ rig.clock.now(), { beacon } });
            rig.clock.advance(1);
        }
        QVERIFY(rig.hunt->heardNow().contains(QStringLiteral("4:1021")));
        // The three readings are -70, -71 and -72, so the first stays the strongest.
        QCOMPARE(rig.hunt->pending().value(QStringLiteral("4:1021")).rssi, -70.0);
        rig.hunt->stop();
    }

    void deniedStillLoadsTheList()
    {
        Rig rig;
        // Without this the replay could grant the permission when the scanner asks, and the denial
        // set next would not last.
        rig.replay.setAutoGrant(false);
        rig.replay.setAuthorization(AuthorizationStatus::Denied);
        rig.hunt->start();
        QCOMPARE(rig.hunt->scannerState(), QStringLiteral("idle"));
        // The refusal is not known at once: the scanner is still idle right after start() and
        // reports it within these two seconds.
        rig.clock.advance(2);
        QCOMPARE(rig.hunt->scannerState(), QStringLiteral("denied"));
        QCOMPARE(rig.api->to("/api/beacons/hunt").size(), 1);
        rig.hunt->stop();
    }

    // Follows one selection through its feedback: a tap on selecting, a pulse when the signal
    // clearly rises, and nothing when the same beacon is selected again.
    void selection()
    {
        Rig rig;
        // Nothing was selected before, so clearing the selection is no change and gives no
        // feedback.
        rig.hunt->select(std::nullopt);
        QVERIFY(rig.feedback.log().isEmpty());
        rig.hunt->select(item("1:1"));
        QCOMPARE(rig.feedback.log(), QStringList { "selection" });
        rig.window({ { "1:1", -80 } }); // heat 0 → 0.375
        QCOMPARE(rig.feedback.calls().size(), 2);
        // The pulse grows with heat from a base of 0.4: a heat of 0.375 gives 0.4 + 0.225 = 0.625.
        QCOMPARE(rig.feedback.calls().last().intensity, 0.4 + 0.6 * 0.375);
        // Selecting the same key again must keep the samples and the peak; a reset here would lose
        // the search so far.
        rig.hunt->select(item("1:1"));
        QCOMPARE(rig.hunt->hotCold().samples.size(), 1);
        QCOMPARE(rig.hunt->peakRssi(), -80.0);
        QCOMPARE(rig.feedback.calls().size(), 2);
        rig.window({ { "1:1", -79 } }); // a rise of 0.3 dB is no approach
        QCOMPARE(rig.feedback.calls().size(), 2);
        // A jump of 19 dB still counts as an approach after smoothing. The peak takes the raw
        // reading, so it is -60 at once while the smoothed value lags behind.
        rig.window({ { "1:1", -60 } });
        QCOMPARE(rig.feedback.calls().size(), 3);
        QCOMPARE(rig.hunt->peakRssi(), -60.0);
        rig.hunt->select(item("1:2"));
        QVERIFY(rig.hunt->hotCold().samples.isEmpty());
        QCOMPARE(rig.hunt->peakRssi(), std::nullopt);
    }

    // Each window: the selected beacon's reading (0: not heard) and the camera's pose then
    // (segment, tracking; a segment of -1: no pose). Expected after all: the placement's peak
    // strength, and the strength and segment of the peak with a tracking pose (0: none).
    void placePeakFollowsTrackingPoses_data()
    {
        // The three lists run in parallel, one entry per window, and must have the same length
        // because the test indexes them together.
        QTest::addColumn<QList<double>>("rssi");
        QTest::addColumn<QList<int>>("segment");
        QTest::addColumn<QList<bool>>("tracking");
        QTest::addColumn<double>("peakRssi");
        QTest::addColumn<double>("posedRssi");
        QTest::addColumn<int>("posedSegment");
        QTest::newRow("tracking") << QList<double> { -80, -70 } << QList<int> { 1, 2 }
                                  << QList<bool> { true, true } << -70.0 << -70.0 << 2;
        // The two peaks part here: -60 is the strongest overall, but the pose was not tracking
        // then, so the posed peak stays at -80 from the first window.
        QTest::newRow("stronger while limited") << QList<double> { -80, -60 } << QList<int> { 1, 1 }
                                                << QList<bool> { true, false } << -60.0 << -80.0 << 1;
        QTest::newRow("never tracking") << QList<double> { -80, -60 } << QList<int> { 1, 1 }
                                        << QList<bool> { false, false } << -60.0 << 0.0 << 0;
        // Strength counts as soon as a pose source is set, even while it returns no pose; only the
        // posed peak has to wait.
        QTest::newRow("no pose yet") << QList<double> { -70 } << QList<int> { -1 } << QList<bool> { false }
                                     << -70.0 << 0.0 << 0;
        // Later windows have good poses but a weaker reading or none, so segment 1 must stay and
        // not be replaced by 2 or 3.
        QTest::newRow("weaker later") << QList<double> { -60, -75, 0 } << QList<int> { 1, 2, 3 }
                                      << QList<bool> { true, true, true } << -60.0 << -60.0 << 1;
    }
    void placePeakFollowsTrackingPoses()
    {
        QFETCH(QList<double>, rssi);
        QFETCH(QList<int>, segment);
        QFETCH(QList<bool>, tracking);
        QFETCH(double, peakRssi);
        QFETCH(double, posedRssi);
        QFETCH(int, posedSegment);
        Rig rig;
        rig.hunt->select(item("1:1"));
        // Heard before the camera opened: no placement peak.
        rig.window({ { "1:1", -50 } });
        QCOMPARE(rig.hunt->placePeakRssi(), std::nullopt);
        std::optional<ARAssistTracker::Pose> pose;
        // The callback reads the local variable at call time, so the loop can change the pose
        // before each window.
        rig.hunt->setArPose([&pose] { return pose; });
        for (qsizetype i = 0; i < rssi.size(); ++i) {
            pose = segment[i] < 0
                ? std::nullopt
                : std::optional(ARAssistTracker::Pose { 1, 1.5, 2, segment[i], tracking[i], 0 });
            // A reading of 0 becomes an empty window, so the beacon is absent rather than heard
            // with strength 0.
            rig.window(rssi[i] < 0 ? QList<BeaconReading> { { "1:1", rssi[i] } } : QList<BeaconReading> {});
        }
        QCOMPARE(rig.hunt->placePeakRssi(), peakRssi);
        // Segment 0 stands for no posed peak in the table, so rows that expect one use segments
        // from 1 up.
        QCOMPARE(rig.hunt->placePeak().has_value(), posedSegment != 0);
        if (posedSegment) {
            QCOMPARE(rig.hunt->placePeak()->rssi, posedRssi);
            QCOMPARE(rig.hunt->placePeak()->pose.segment, posedSegment);
        }
        // Cleared by a new camera placement and by another selection.
        rig.hunt->clearPlacePeak();
        QCOMPARE(rig.hunt->placePeakRssi(), std::nullopt);
        // The pose source is still set after the clearing, so one new window is enough to start a
        // fresh peak.
        rig.window({ { "1:1", -65 } });
        QVERIFY(rig.hunt->placePeakRssi());
        rig.hunt->select(item("1:2"));
        QCOMPARE(rig.hunt->placePeakRssi(), std::nullopt);
        QVERIFY(!rig.hunt->placePeak());
    }

    void qmlReadsTheSignalAndThePosition()
    {
        Rig rig;
        rig.position = PositionSnapshot { "Q.HG.E", 12.5, -3, 7.1, 51.1, 2.25 };
        rig.hunt->select(item("1:1"));
        rig.window({ { "1:1", -75 } });
        QJSEngine engine;
        // newQObject() would otherwise let the engine own an object without a parent and delete
        // it, and the Rig would then delete it a second time.
        QJSEngine::setObjectOwnership(rig.hunt, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("hunt", engine.newQObject(rig.hunt));
        const auto read = [&](const char *expression) { return engine.evaluate(expression).toString(); };
        // Evaluated as script, so the property names and number formats are checked as QML sees
        // them: 12.5 and 2.25 come through unrounded.
        QCOMPARE(read("hunt.position.levelId + ' ' + hunt.position.x + ' ' + hunt.position.spreadM"),
            QStringLiteral("Q.HG.E 12.5 2.25"));
        // After a single reading, the smoothed value and the peak both equal it. -75 gives a heat
        // of 0.5, against 0.375 for -80 in selection().
        QCOMPARE(read("hunt.signal.heat + ' ' + hunt.signal.ema + ' ' + hunt.signal.peak"),
            QStringLiteral("0.5 -75 -75"));
        QCOMPARE(read("hunt.signal.trend + ' ' + hunt.signal.missed"), QStringLiteral("steady 0"));
        rig.hunt->select(std::nullopt);
        // With no selection the value is undefined in script, not 0, which would read as a
        // strength.
        QCOMPARE(read("hunt.signal.ema"), QStringLiteral("undefined"));
    }

    void venueStoreIsMadeOnceAndLeftUnloaded()
    {
        QTemporaryDir dir;
        AppConfig config;
        config.baseURL = QUrl("http://127.0.0.1:1");
        APIClient client(config);
        AppSettings settings(dir.filePath("settings.ini"));
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse("{\"type\":\"header\",\"t0\":1000}\n"), &clock);
        RecordingFeedback feedback;
        // Records each store the factory makes. The controller owns the stores; these pointers
        // only serve to count and compare them.
        QList<VenueStore *> made;
        BeaconHuntController::Services services { scriptedAPI(clock), replay.locationManagerFactory(),
            replay.motionSensorsFactory(), &clock, &feedback, QStringLiteral("HG"), {}, [&] {
                made.append(new VenueStore(client, settings));
                return std::unique_ptr<VenueStore>(made.last());
            } };
        BeaconHuntController hunt(std::move(services));
        hunt.start();
        // Twelve seconds take the loop past its ten-second upload, and processing events lets
        // queued work run, so a load started late would show as well.
        for (int second = 0; second < 12; ++second) {
            clock.advance(1);
            QCoreApplication::processEvents();
        }
        hunt.stop();
        QCOMPARE(made.size(), 1);
        QCOMPARE(hunt.venue(), made.first());
        // No load is running, finished or failed. The error check matters because an attempt that
        // had already failed would leave the first two checks passing.
        QVERIFY(!hunt.venue()->isLoading());
        QVERIFY(!hunt.venue()->hasIndex());
        QVERIFY(!hunt.venue()->loadError());
    }

    void positionFromAnEstimate_data()
    {
        QTest::addColumn<double>("bundleX");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("lat");
        // lon and lat are the frame's origin, so x and y must come out as 0 although the
        // estimate's own x and y say 400.
        QTest::newRow("campus origin") << 400.0 << 7.438 << 46.951;
        QTest::newRow("east and north of it") << -5.0 << 7.4393 << 46.9519;
    }

    void positionFromAnEstimate()
    {
        QFETCH(double, bundleX);
        QFETCH(double, lon);
        QFETCH(double, lat);
        const LocalFrame campus { 7.438, 46.951 };
        PositionEstimate estimate;
        estimate.levelId = "QHV.HG.E";
        estimate.x = bundleX; // in the bundle's own frame, not the campus one
        estimate.y = bundleX;
        estimate.lon = lon;
        estimate.lat = lat;
        estimate.spreadM = 2.5;
        // The expected metres come from lon and lat through the campus frame. The estimate's own x
        // and y must play no part, since they are measured from another origin.
        const auto [x, y] = campus.toXY(lon, lat);
        QCOMPARE(huntPositionSnapshot(estimate, campus),
            std::optional(PositionSnapshot { "QHV.HG.E", x, y, lon, lat, 2.5 }));
        // No estimate gives no snapshot, rather than one at the origin.
        QCOMPARE(huntPositionSnapshot(std::nullopt, campus), std::nullopt);
    }

    void awards_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("haptics");
        // Six awards are kept and the oldest goes: of the keys "0" to "6", "1" is the first left.
        // The whole batch gives one haptic, not one per award.
        QTest::newRow("seven keep six") << 7 << 5 << 6 << QStringList { "notify success" };
        // Awards without points are neither listed nor felt.
        QTest::newRow("zero points") << 2 << 0 << 0 << QStringList {};
    }
    void awards()
    {
        QFETCH(int, count);
        QFETCH(int, points);
        QFETCH(int, kept);
        QFETCH(QStringList, haptics);
        Rig rig;
        rig.api->byPath.insert("/api/beacons/sightings", { awardsAnswer(count, points), 200 });
        rig.window({ { "1:1", -70 } });
        waitForTask(rig.hunt->flushSightings());
        QCOMPARE(rig.hunt->awards().size(), kept);
        if (kept)
            QCOMPARE(rig.hunt->awards().first().key, QStringLiteral("1"));
        QCOMPARE(rig.feedback.log(), haptics);
    }

    void distanceFallsBackWithoutHint()
    {
        Rig rig;
        rig.position = PositionSnapshot { "Q.HG.E", 0, 0, 7.0, 51.0, 3 };
        // No beacon is heard in this window, so the distances below rest on the position, the hint
        // and the server's fields alone.
        rig.window({});
        BeaconHuntItemDTO far = item("1:1");
        far.distanceM = 42;
        far.bearingDeg = 10;
        // Without a hint there is no point to measure to, so the server's own distance is passed
        // on.
        QCOMPARE(rig.hunt->distanceM(far), 42.0);
        // A degree of latitude is taken as 111132 m, so the hint lies 10 m due north of the
        // position. Measured values of 10 m and 0 degrees must now replace the server's 42 m and
        // 10 degrees.
        far.hint = BeaconHintDTO { 7.0, 51.0 + 10.0 / 111132, std::nullopt, std::nullopt };
        QVERIFY(std::abs(*rig.hunt->distanceM(far) - 10.0) < 1e-6);
        QVERIFY(std::abs(*rig.hunt->bearingDeg(far)) < 1e-6);
    }

    void positionThatIsNotANumber()
    {
        Rig rig;
        // Only x is NaN, yet the whole position is dropped, so the sighting goes out without the
        // finite lon as well.
        rig.position = PositionSnapshot { "Q.HG.E", qQNaN(), 0, 7.0, 51.0, 3 };
        rig.window({ { "1:1", -70 } });
        QCOMPARE(rig.hunt->position(), std::nullopt);
        QCOMPARE(rig.hunt->pending().value("1:1").lon, std::nullopt);
        QVERIFY(waitForTask(rig.hunt->flushSightings()));
        rig.window({ { "1:2", -70 } });
        QVERIFY(waitForTask(rig.hunt->flushSightings()));
        // Both uploads count: a bad position must not block this upload or the ones after it.
        QCOMPARE(rig.hunt->sightingsSent(), 2);

        BeaconPlacement placement;
        placement.key = QStringLiteral("1:1");
        // This NaN is in the request itself, so the placement is refused with a message and no
        // request is made.
        placement.lon = qQNaN();
        const auto result = waitForTask(rig.hunt->submitPlacement(placement));
        QVERIFY(!result.valid);
        QVERIFY(!result.message.isEmpty());
        QVERIFY(rig.api->to("/api/beacons/placements").isEmpty());
    }

    void placementVerdicts_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::optional<BeaconStatus>>("status");
        QTest::addColumn<QString>("message");
        const QString placed = QStringLiteral(
            "Placed. Once someone else agrees within 1 m, it's confirmed (+10 for both of you).");
        QTest::newRow("placed") << QByteArray(R"({"valid":true,"beacon":{"key":"1:1","status":"placed"}})")
                                << true << std::optional(BeaconStatus::placed) << placed;
        // An answer without a beacon leaves the status empty, but a valid placement still gets the
        // "placed" text.
        QTest::newRow("no beacon") << QByteArray(R"({"valid":true})") << true << std::optional<BeaconStatus>()
                                   << placed;
        QTest::newRow("confirmed") << QByteArray(
            R"({"valid":true,"beacon":{"key":"1:1","status":"confirmed"}})")
                                   << true << std::optional(BeaconStatus::confirmed)
                                   << "Confirmed! This beacon's position is now trusted.";
        // A missing "valid" reads as false, and the reason code is turned into a sentence for the
        // user.
        QTest::newRow("valid absent")
            << QByteArray(R"({"reason":"too_far"})") << false << std::optional<BeaconStatus>()
            << "The spot you tapped is far from where your phone heard the beacon "
               "loudest. Aim at the beacon near the peak.";
    }
    void placementVerdicts()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, valid);
        QFETCH(std::optional<BeaconStatus>, status);
        QFETCH(QString, message);
        Rig rig;
        rig.api->byPath.insert("/api/beacons/placements", { answer, 200 });
        // Leaves one sighting pending, so there is something to upload ahead of the placement.
        rig.window({ { "1:1", -70 } });
        BeaconPlacement placement;
        placement.key = QStringLiteral("1:1");
        const auto result = waitForTask(rig.hunt->submitPlacement(placement));
        QCOMPARE(result.valid, valid);
        QCOMPARE(result.status, status);
        QCOMPARE(result.message, message);
        // The sightings went first, and the list reloads after the verdict.
        QCOMPARE(rig.api->sent.size(), 3);
        QCOMPARE(rig.api->sent[0].path, QStringLiteral("/api/beacons/sightings"));
        QVERIFY(rig.api->sent[2].path.startsWith(QStringLiteral("/api/beacons/hunt")));
    }

    void failuresReadAsSentences_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString list = QStringLiteral("Couldn't load the beacons near you.");
        const QString place = QStringLiteral("Couldn't send this placement.");
        QTest::newRow("list, bare 500") << "/api/beacons/hunt" << QByteArray("down") << 500 << list;
        // A 200 that does not parse reads to the user like a failed request; parser details stay
        // out of the text.
        QTest::newRow("list, not JSON") << "/api/beacons/hunt" << QByteArray("[1,") << 200 << list;
        QTest::newRow("list, server sentence")
            << "/api/beacons/hunt" << QByteArray(R"({"detail":"The hunt is closed tonight."})") << 503
            << "The hunt is closed tonight.";
        QTest::newRow("placement, bare 500") << "/api/beacons/placements" << QByteArray() << 500 << place;
        // The server's detail is shown only when it reads as a sentence. "E_42" does not, so the
        // general text stands in.
        QTest::newRow("placement, JSON detail that is no sentence")
            << "/api/beacons/placements" << QByteArray(R"({"detail":"E_42"})") << 400 << place;
    }
    void failuresReadAsSentences()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        Rig rig;
        rig.api->byPath.insert(path, { body, status });
        // The row's path picks the call. A failed list load leaves its text in message(), while a
        // failed placement returns it in the result.
        if (path.endsWith(QStringLiteral("hunt"))) {
            waitForTask(rig.hunt->refreshHunt());
            QCOMPARE(rig.hunt->message().value_or(QString()), message);
        } else {
            BeaconPlacement placement;
            placement.key = QStringLiteral("1:1");
            QCOMPARE(waitForTask(rig.hunt->submitPlacement(placement)).message, message);
        }
    }

    // The translator puts brackets around the texts it is asked for, so a text that skips
    // translation shows up without them.
    void textsAskTheTranslator_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("message");
        QTest::newRow("placed")
            << QByteArray(R"({"valid":true})") << 7.0
            << "[Placed. Once someone else agrees within 1 m, it's confirmed (+10 for both of "
               "you).]";
        QTest::newRow("confirmed") << QByteArray(
            R"({"valid":true,"beacon":{"key":"1:1","status":"confirmed"}})")
                                   << 7.0 << "[Confirmed! This beacon's position is now trusted.]";
        // The answer is empty because this request is never sent; the text comes from the check on
        // the numbers.
        QTest::newRow("not a number")
            << QByteArray() << qQNaN()
            << "[The request holds a number that is not finite, so it was not sent.]";
    }
    void textsAskTheTranslator()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, lon);
        // The texts are spread over two translation contexts, so each gets its own translator,
        // installed before the controller makes a text.
        BracketingTranslator controllerTexts("qvn::BeaconHuntController");
        BracketingTranslator huntTexts("BeaconHunt");
        QCoreApplication::installTranslator(&controllerTexts);
        QCoreApplication::installTranslator(&huntTexts);
        Rig rig;
        rig.api->byPath.insert("/api/beacons/placements", { answer, 200 });
        BeaconPlacement placement;
        placement.key = QStringLiteral("1:1");
        placement.lon = lon;
        const auto result = waitForTask(rig.hunt->submitPlacement(placement));
        // Both are taken out before the comparison because QTEST returns from the function when it
        // fails.
        QCoreApplication::removeTranslator(&huntTexts);
        QCoreApplication::removeTranslator(&controllerTexts);
        QTEST(result.message, "message");
    }

    // A released controller has to outlive its last upload, or the sightings flushed by stop()
    // would be lost with it.
    void releasedControllerFinishesItsLastUpload()
    {
        Rig rig;
        rig.api->delayS = 5;
        rig.hunt->start();
        // Lets the delayed list answer arrive first, so the upload from stop() is the only request
        // still open at release().
        rig.clock.advance(5);
        rig.window({ { "1:1", -70 } });
        rig.hunt->stop();
        rig.hunt->release();
        // Deferred deletes run only when an event loop or this call delivers them. Without it the
        // next check would pass even if the controller had already asked to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rig.hunt);
        // The upload's answer arrives now, five seconds after it was sent, and the controller may
        // go.
        rig.clock.advance(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rig.hunt);
        QCOMPARE(rig.api->to("/api/beacons/sightings").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBeaconHuntController)
#include "tst_beaconhuntcontroller.moc"
