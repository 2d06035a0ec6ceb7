// SPDX-License-Identifier: MIT
#include "platform/replay/sensorreplay.h"
#include "positioning/service/beaconscanner.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;

namespace {

// Feeds a BeaconScanner hand-made ranging callbacks through a SensorReplay and checks the windows
// its streams hand out and the states it reports. Each test builds its own Rig, opens a stream
// with readings(), injects batches with chosen times and then pulls windows with next().
// Authorization goes through the same replay, so a test can deny or grant it in mid-run and follow
// the effect in Rig::states. Checks follow the injection directly, except for two QTRY_COMPARE
// waits on results that may need the event loop.
const QUuid kCampus("19370641-142B-227B-ABAE-645ADA3EAC52");
using Kind = BeaconScanner::StateKind;

// The fixed major 7 means a beacon is known by its minor: { 42, -70 } comes back under the key
// "7:42". The time t is absolute, on the scale of the replay clock, which starts at 1000.
RangingBatch batch(double t, QList<std::pair<int, int>> minorRssi)
{
    RangingBatch b { t, {} };
    for (auto [minor, rssi] : minorRssi) {
        RangedBeacon beacon;
        beacon.major = 7;
        beacon.minor = minor;
        beacon.rssi = rssi;
        b.beacons.append(beacon);
    }
    return b;
}

// Member order matters: the replay is built with the clock's address, and the scanner, declared
// last, is destroyed first, while the list its callback appends to still exists.
struct Rig
{
    ReplayClock clock { 1000 };
    SensorReplay replay { SensorTrace {}, &clock };
    QList<BeaconScanner::State> states;
    std::unique_ptr<BeaconScanner> scanner;

    explicit Rig(double window, AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse)
    {
        replay.setAuthorization(status);
        scanner = std::make_unique<BeaconScanner>(kCampus, window, replay.locationManagerFactory());
        // Attached after construction, so states holds changes from here on and not the state the
        // scanner was built with.
        scanner->onStateChange = [this](const BeaconScanner::State &s) { states.append(s); };
    }
};

} // namespace

class TestBeaconScanner : public QObject
{
    Q_OBJECT
private slots:
    void windowAveraging_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<QList<double>>("callbackTimes");
        QTest::addColumn<int>("deliveredAt"); // index of the callback that closes the first window
        // The first callback already closes a 1 s window, though no time has passed since the
        // window's start.
        QTest::newRow("1 s closes every callback") << 1.0 << QList<double> { 0, 1, 2, 3 } << 0;
        QTest::newRow("3 s spans four callbacks") << 3.0 << QList<double> { 0, 1, 2, 3 } << 3;
        // The callback at 1.9 s must close the 2 s window although it comes 0.1 s early; a strict
        // comparison would hold the window open until 3 s.
        QTest::newRow("2 s closes at 1.9 s") << 2.0 << QList<double> { 0, 1, 1.9, 3 } << 2;
    }
    void windowAveraging()
    {
        QFETCH(double, window);
        QFETCH(QList<double>, callbackTimes);
        QFETCH(int, deliveredAt);
        Rig rig(window);
        auto stream = rig.scanner->readings();
        for (int i = 0; i < callbackTimes.size(); ++i) {
            // Beacon 42 at -70 and -80 alternately; beacon 1 only with RSSI 0 (never counted).
            rig.replay.injectRanging(batch(1000 + callbackTimes[i], { { 42, i % 2 ? -80 : -70 }, { 1, 0 } }));
            // Checked after every callback, so a window that closes too early fails as surely as
            // one that closes late.
            QCOMPARE(stream->hasPending(), i >= deliveredAt);
            if (i == deliveredAt)
                break;
        }
        const auto window0 = stream->next();
        QVERIFY(window0);
        QCOMPARE(window0->size(), 1);
        QCOMPARE(window0->first().key, QStringLiteral("7:42"));
        const int n = deliveredAt + 1;
        double expected = 0;
        for (int i = 0; i < n; ++i)
            expected += i % 2 ? -80 : -70;
        // The closing callback counts towards its own window. For the 3 s row that is (-70 - 80 -
        // 70 - 80) / 4 = -75, for the 2 s row -220 / 3, about -73.33.
        QCOMPARE(window0->first().rssi, expected / n);
        QCOMPARE(rig.scanner->lastCount(), 1);
        QCOMPARE(*rig.scanner->lastWindowAt(), 1000 + callbackTimes[deliveredAt]);
    }

    void strongestFirstAndEmptyWindows()
    {
        Rig rig(1.0);
        auto stream = rig.scanner->readings();
        rig.replay.injectRanging(batch(1001, { { 1, -90 }, { 2, -60 }, { 3, -75 } }));
        const auto w = *stream->next();
        QCOMPARE(w.size(), 3);
        QCOMPARE(w[0].rssi, -60.0);
        QCOMPARE(w[1].rssi, -75.0);
        QCOMPARE(w[2].rssi, -90.0);
        // The single reading has RSSI 0 and is dropped, yet the window is still delivered, empty,
        // and moves lastWindowAt on to 1002.
        rig.replay.injectRanging(batch(1002, { { 1, 0 } }));
        QCOMPARE(stream->next()->size(), 0);
        QCOMPARE(rig.scanner->lastCount(), 0);
        QCOMPARE(*rig.scanner->lastWindowAt(), 1002.0);
    }

    // A slow consumer keeps only the newest four windows.
    void boundedStreamKeepsNewestFour()
    {
        Rig rig(1.0);
        auto stream = rig.scanner->readings();
        for (int i = 1; i <= 7; ++i)
            rig.replay.injectRanging(batch(1000 + i, { { i, -50 - i } }));
        QList<QString> keys;
        // The loop ends because next() returns an empty optional, without waiting, once nothing is
        // pending.
        while (auto w = stream->next())
            keys.append(w->first().key);
        QCOMPARE(keys, (QList<QString> { "7:4", "7:5", "7:6", "7:7" }));
    }

    void streamsShareWindowsAndStopRanging()
    {
        Rig rig(1.0);
        auto a = rig.scanner->readings();
        auto b = rig.scanner->readings();
        QCOMPARE(rig.scanner->state().kind, Kind::Ranging);
        rig.replay.injectRanging(batch(1001, { { 1, -60 } }));
        QCOMPARE(*a->next(), *b->next());
        a.reset(); // the consumer drops its stream
        // Dropping one stream may take effect only when events run, hence the wait; ranging has to
        // go on for the stream that is left.
        QTRY_COMPARE(rig.scanner->openStreams(), 1);
        QVERIFY(rig.scanner->isRanging());
        QSignalSpy finished(b.get(), &BeaconReadingStream::finished);
        rig.scanner->stop();
        // Read straight after stop() with no wait, so the stream has to finish inside that call.
        QCOMPARE(finished.count(), 1);
        QVERIFY(b->isFinished());
        QCOMPARE(rig.states.last().kind, Kind::Idle);
        QVERIFY(!rig.scanner->isRanging());
    }

    void deniedThenGranted()
    {
        Rig rig(1.0, AuthorizationStatus::Denied);
        auto stream = rig.scanner->readings();
        QCOMPARE(rig.scanner->state().kind, Kind::Denied);
        // A denial leaves the stream open: the same stream delivers a window below once permission
        // is granted.
        QVERIFY(!stream->isFinished());
        rig.replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        // The grant reports Idle and then Ranging, and the size of three rules out repeated
        // reports.
        QCOMPARE(rig.states.size(), 3);
        QCOMPARE(rig.states[1].kind, Kind::Idle);
        QCOMPARE(rig.states[2].kind, Kind::Ranging);
        rig.replay.injectRanging(batch(1001, { { 1, -60 } }));
        QVERIFY(stream->next());
    }

    // Permission withdrawn while ranging and granted again: the state returns to ranging
    // rather than claiming idle while windows flow.
    void stateTruthfulAfterPermissionComesBack()
    {
        Rig rig(1.0);
        auto stream = rig.scanner->readings();
        rig.replay.setAuthorization(AuthorizationStatus::Denied);
        QCOMPARE(rig.scanner->state().kind, Kind::Denied);
        rig.replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        QCOMPARE(rig.scanner->state().kind, Kind::Ranging);
        QVERIFY(rig.scanner->isRanging());
        rig.replay.injectRanging(batch(1001, { { 1, -60 } }));
        QVERIFY(stream->next());
        QCOMPARE(rig.scanner->state().kind, Kind::Ranging);
    }

    void failureReportedOnceWindowsKeepFlowing()
    {
        Rig rig(1.0);
        auto stream = rig.scanner->readings();
        rig.replay.injectRangingFailure(QStringLiteral("radio busy"));
        rig.replay.injectRangingFailure(QStringLiteral("radio busy"));
        // Ranging and Failed: the second, identical failure adds no entry.
        QCOMPARE(rig.states.size(), 2);
        QCOMPARE(rig.states.last(), (BeaconScanner::State { Kind::Failed, QStringLiteral("radio busy") }));
        rig.replay.injectRanging(batch(1001, { { 1, -60 } }));
        QVERIFY(stream->next());
        // A delivered window does not clear the failure.
        QCOMPARE(rig.scanner->state().kind, Kind::Failed);
    }

    void notDeterminedAsksAndWaits()
    {
        Rig rig(1.0, AuthorizationStatus::NotDetermined);
        auto stream = rig.scanner->readings();
        QCOMPARE(rig.scanner->state().kind, Kind::Idle);
        QTRY_COMPARE(rig.scanner->state().kind, Kind::Ranging); // granted by the replay's prompt
    }
};

QTEST_GUILESS_MAIN(TestBeaconScanner)
#include "tst_beaconscanner.moc"
