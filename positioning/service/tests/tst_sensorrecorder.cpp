// SPDX-License-Identifier: MIT
#include "platform/replay/sensorreplay.h"
#include "positioning/gzip.h"
#include "positioning/service/sensorrecorder.h"

#include <QTest>

using namespace qvn;
using Json = nlohmann::json;

// Plays one fixed trace through a SensorRecorder and checks the JSON chunk its buffer yields,
// along with the live statistics. A test calls start() on the recorder of a RecorderRig, moves the
// clock to play the trace, and unpacks the result with drain(). Recording is a choice made in
// start(): with false the statistics run but the buffer stays empty. JSON_EQ compares parsed
// values, so 1000 equals 1000.0, and prints both sides when they differ.
#define JSON_EQ(actual, expected)                                                                            \
    QVERIFY2(Json(actual) == Json(expected), (Json(actual).dump() + " != " + Json(expected).dump()).c_str())

namespace {

// The whole trace: one record of every kind, with values that need rounding.
const QByteArray kTrace = R"({"type":"header","t0":1000}
{"type":"motion","t":1000.0404,"a":0.125}
{"type":"altimeter","t":1000.5,"relAltM":1.23456}
{"type":"pedometer","t":1000.6,"steps":1000}
{"type":"heading","t":1000.7,"deg":90.125,"accuracy":-0.125}
{"type":"gps","t":1000.8,"lat":46.95123456789,"lon":7.43861234567,"accuracy":12.345}
{"type":"beacons","t":1000.9,"readings":[{"key":"7:42","rssi":-70},{"key":"7:43","rssi":0}]}
)";

struct RecorderRig
{
    ReplayClock clock { 1000 };
    SensorReplay replay;
    std::shared_ptr<BluetoothPowerState> bt = std::make_shared<BluetoothPowerState>();
    std::unique_ptr<SensorRecorder> recorder;

    RecorderRig()
        : replay(*SensorTrace::parse(kTrace), &clock)
    {
        // Granted before the recorder exists, so no test has to go through a permission prompt.
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        recorder = std::make_unique<SensorRecorder>(
            replay.locationManagerFactory(), replay.motionSensorsFactory(), bt);
    }

    // Returns a null Json when the buffer has no chunk. A chunk that fails to decompress becomes
    // empty text, which makes the parser throw and the test fail.
    Json drain()
    {
        const auto chunk = recorder->buffer().drainChunk(QStringLiteral("s1"), 0);
        return chunk ? Json::parse(Gzip::decompress(*chunk).value_or(QByteArray()).toStdString()) : Json();
    }
};

} // namespace

class TestSensorRecorder : public QObject
{
    Q_OBJECT
private slots:
    void roundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // 0.125 is exact in binary and so a true half; rounding halves to even would give 0.12
        // here and 2 for the 2.5 below.
        QTest::newRow("0.125") << 0.125 << 2 << 0.13;
        QTest::newRow("-0.125") << -0.125 << 2 << -0.13;
        QTest::newRow("2.5 to integer") << 2.5 << 0 << 3.0;
        QTest::newRow("time") << 1000.0404 << 3 << 1000.04;
    }
    void roundsHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(SensorRecorder::roundTo(value, decimals), expected);
    }

    // Every stream lands in the chunk with its column layout and rounding.
    void streamLayouts()
    {
        RecorderRig rig;
        rig.recorder->start(true);
        // Passes every record of the trace, the last of which is at 1000.9. The event that follows
        // is therefore stamped 1001.
        rig.clock.setNow(1001);
        rig.recorder->event(QStringLiteral("walk_start"), QStringLiteral("HG"));
        rig.recorder->stop();
        const Json chunk = rig.drain();
        JSON_EQ(chunk["session_id"], "s1");
        const Json &motion = chunk["motion"][0];
        QCOMPARE(motion.size(), size_t(15));
        QCOMPARE(motion[0].get<double>(), 1000.04);
        // The trace gives m/s² and the column holds g: 0.125 / 9.80665 is 0.012746, stored as
        // 0.0127.
        QCOMPARE(motion[7].get<double>(), SensorRecorder::roundTo(0.125 / 9.80665, 4));
        QCOMPARE(motion[10].get<double>(), -1.0);
        QCOMPARE(motion[14].get<int>(), -1);
        // The altitude 1.23456 is rounded to 1.235; the third column is not taken from the trace
        // record, which has no such value.
        JSON_EQ(chunk["altimeter"][0], Json::parse("[1000.5, 1.235, 101.3102]"));
        JSON_EQ(chunk["pedometer"][0], Json::parse("[1000.6, 1000, -1, -1, -1]"));
        JSON_EQ(chunk["headings"][0], Json::parse("[1000.7, 90.13, -1, -0.13]"));
        const Json &fix = chunk["locations"][0];
        QCOMPARE(fix[1].get<double>(), 46.95123456789); // not rounded
        QCOMPARE(fix[3].get<double>(), 12.35);
        QVERIFY(fix[8].is_null());
        // The key "7:42" is split into major and minor. The reading with RSSI 0 is kept in the
        // recorded scan, although the statistics below leave it out.
        JSON_EQ(chunk["beacon_scans"][0], Json::parse(R"({"t":1000.9,"b":[[7,42,-70,-1,0],[7,43,0,-1,0]]})"));
        const Json &events = chunk["events"];
        QCOMPARE(events.size(), size_t(3));
        JSON_EQ(events[0][1], "recorder_start");
        QCOMPARE(events[0][2].get<std::string>(), SensorRecorder::modelIdentifier().toStdString());
        JSON_EQ(events[1], Json::parse(R"([1001.0, "walk_start", "HG"])"));
        JSON_EQ(events[2][1], "recorder_stop");
        QCOMPARE(rig.recorder->stats().steps, 1000);
        // The trace has no distance, so it is estimated: 1000 steps * 0.7 m.
        QCOMPARE(rig.recorder->stats().distanceM, 700.0);
        QCOMPARE(rig.recorder->stats().beaconsInLastScan, 1);
        // As a plain number 0 is greater than -70, so the reading of 0 has to be skipped before
        // the strongest is picked.
        QCOMPARE(*rig.recorder->stats().strongestBeacon, QStringLiteral("7:42"));
        QCOMPARE(*rig.recorder->stats().headingDeg, 90.125); // true heading invalid: magnetic
    }

    void notRecordingWritesNothing()
    {
        RecorderRig rig;
        rig.recorder->start(false);
        rig.clock.setNow(1001);
        QVERIFY(rig.recorder->buffer().isEmpty());
        QCOMPARE(rig.recorder->stats().scans, 1); // statistics still live
        rig.recorder->start(true);
        // Turning recording on in a running recorder neither resets the statistics nor counts the
        // scan again.
        QCOMPARE(rig.recorder->stats().scans, 1);
        const Json chunk = rig.drain();
        // What was played before recording began is not added afterwards.
        QCOMPARE(chunk["events"].size(), size_t(1));
        JSON_EQ(chunk["events"][0][1], "recorder_start");
    }

    void locationCapStopsUpdates()
    {
        RecorderRig rig;
        rig.recorder->maxLocationFixes = 2;
        rig.recorder->start(true);
        QList<LocationFix> fixes;
        // The latitude tells the three positions apart: 46, 47 and 48.
        for (int i = 0; i < 3; ++i)
            fixes.append(LocationFix { 1000.0 + i, 46.0 + i, 7.0, 5.0, 0, -1, -1, -1, std::nullopt });
        emit rig.replay.locationFix(fixes[0]);
        // The replay lives on this thread, so the lambda runs at once and both positions are
        // emitted with no turn of the event loop between them.
        QMetaObject::invokeMethod(&rig.replay, [&] {
            emit rig.replay.locationFix(fixes[1]);
            emit rig.replay.locationFix(fixes[2]);
        });
        QCoreApplication::processEvents();
        const Json chunk = rig.drain();
        QCOMPARE(chunk["locations"].size(), size_t(2));
        // 47 is the second position: the third, beyond the cap, is neither stored nor taken as the
        // last one.
        QCOMPARE(std::get<0>(*rig.recorder->lastFix()), 47.0);
    }
};

QTEST_GUILESS_MAIN(TestSensorRecorder)
#include "tst_sensorrecorder.moc"
