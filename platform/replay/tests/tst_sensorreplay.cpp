// SPDX-License-Identifier: MIT
#include "platform/clock/clock.h"
#include "platform/replay/replaymotionsensors.h"
#include "platform/replay/sensorreplay.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;

namespace {
const QByteArray kTrace = R"({"type":"header","building":"HG","origin":{"lon":7.4,"lat":46.9},"t0":1000}
{"type":"motion","t":1000.04,"a":1.5}
{"type":"beacons","t":1001,"readings":[{"key":"101:3","rssi":-71},{"key":"bad","rssi":-50},{"key":"101:4","rssi":-80}]}
{"type":"altimeter","t":1001,"relAltM":0.5}
{"type":"gps","t":1001.5,"lat":46.9,"lon":7.4,"accuracy":12}
{"type":"future","t":1001.7}
{"type":"beacons","t":1002,"readings":[]}
)";
const QUuid kCampus("19370641-142B-227B-ABAE-645ADA3EAC52");
} // namespace

class TestSensorReplay : public QObject
{
    Q_OBJECT
private slots:
    void parsesTrace()
    {
        QString error;
        const auto trace = SensorTrace::parse(kTrace, &error);
        QVERIFY2(trace, qPrintable(error));
        QCOMPARE(trace->building, QStringLiteral("HG"));
        QCOMPARE(trace->records.size(), 5);
        QCOMPARE(trace->records[1].beacons.size(), 2); // the bad key is skipped
        QVERIFY(!SensorTrace::parse("{\"type\":\"beacons\"}\n", &error));
        QVERIFY(error.contains(u"line 1"));
        QVERIFY(!SensorTrace::parse("not json\n", &error));
    }

    // Records come out in time order as the clock passes them, only through started streams.
    void playsOnTheClock()
    {
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse(kTrace), &clock);
        auto manager = replay.locationManagerFactory()();
        auto motion = replay.motionSensorsFactory()();
        QSignalSpy batches(manager.get(), &LocationManager::rangedBeacons);
        QSignalSpy fixes(manager.get(), &LocationManager::locationsUpdated);
        QSignalSpy samples(motion.get(), &MotionSensors::deviceMotion);
        QSignalSpy auth(manager.get(), &LocationManager::authorizationChanged);

        QCOMPARE(manager->authorizationStatus(), AuthorizationStatus::NotDetermined);
        manager->requestWhenInUseAuthorization();
        QVERIFY(auth.wait(1000));
        QCOMPARE(manager->authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);

        manager->startRangingBeacons(kCampus);
        motion->startDeviceMotion(0.04);
        clock.setNow(1001);
        QCOMPARE(batches.count(), 1);
        const auto batch = batches.first().at(1).value<RangingBatch>();
        QCOMPARE(batch.t, 1001.0);
        QCOMPARE(batch.beacons.first().minor, 3);
        QCOMPARE(samples.count(), 1);
        const auto sample = samples.first().first().value<DeviceMotionSample>();
        // The vertical acceleration comes back through the gravity projection.
        const double a = (sample.userX * sample.gravityX + sample.userY * sample.gravityY
                             + sample.userZ * sample.gravityZ)
            * -9.81;
        QVERIFY(qAbs(a - 1.5) < 1e-9);
        QCOMPARE(motion->now() - motion->uptime() + sample.t, 1000.04);
        QCOMPARE(fixes.count(), 0); // location updates not started
        clock.setNow(999); // never backwards
        clock.setNow(1002);
        QCOMPARE(batches.count(), 2);
        QCOMPARE(batches.last().at(1).value<RangingBatch>().beacons.size(), 0);
    }

    // Past its end a held replay keeps the phone where the trace left it: the last fix and
    // window (both within the end's last seconds) again every second, stamped anew; an unheld
    // one goes quiet. A long jump brings only the latest few.
    void holdsTheLastPositionPastTheEnd_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<double>("to");
        QTest::addColumn<QList<double>>("times");
        QTest::newRow("not held") << false << 1005.5 << QList<double> {};
        QTest::newRow("held") << true << 1004.5 << QList<double> { 1003, 1004 };
        QTest::newRow("held, long jump") << true << 1100.0 << QList<double> { 1071, 1072 };
    }
    void holdsTheLastPositionPastTheEnd()
    {
        QFETCH(bool, hold);
        QFETCH(double, to);
        QFETCH(QList<double>, times);
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse(kTrace), &clock);
        replay.setHoldAtEnd(hold);
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        auto manager = replay.locationManagerFactory()();
        QSignalSpy batches(manager.get(), &LocationManager::rangedBeacons);
        QSignalSpy fixes(manager.get(), &LocationManager::locationsUpdated);
        manager->startRangingBeacons(kCampus);
        manager->startUpdatingLocation();
        clock.setNow(1002);
        batches.clear();
        fixes.clear();
        clock.setNow(to);
        QList<double> fixTimes;
        for (const QList<QVariant> &args : fixes) {
            const auto fix = args.first().value<QList<LocationFix>>().first();
            QCOMPARE(fix.lat, 46.9);
            fixTimes << fix.t;
        }
        QList<double> batchTimes;
        for (const QList<QVariant> &args : batches)
            batchTimes << args.at(1).value<RangingBatch>().t;
        QCOMPARE(fixTimes.mid(0, 2), times);
        QCOMPARE(batchTimes.mid(0, 2), times);
        QCOMPARE(fixTimes.size(), hold ? int(std::min(to - 1002, 30.0)) : 0);
    }

    void refusedPermissionStopsRanging()
    {
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse(kTrace), &clock);
        replay.setAuthorization(AuthorizationStatus::Denied);
        auto manager = replay.locationManagerFactory()();
        QSignalSpy batches(manager.get(), &LocationManager::rangedBeacons);
        manager->startRangingBeacons(kCampus);
        clock.setNow(1003);
        QCOMPARE(batches.count(), 0);
    }

    // Delayed calls share the replay's time line: each runs at its own due time, after the
    // records up to then and before later ones, even when the clock jumps past several.
    void delayedCallsInterleaveWithRecords()
    {
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse(kTrace), &clock);
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        auto manager = replay.locationManagerFactory()();
        manager->startRangingBeacons(kCampus);
        manager->startUpdatingLocation();
        QStringList log;
        connect(
            manager.get(), &LocationManager::rangedBeacons, this, [&] { log << QStringLiteral("beacons"); });
        connect(
            manager.get(), &LocationManager::locationsUpdated, this, [&] { log << QStringLiteral("gps"); });
        Clock &asClock = clock;
        const auto cancelled = asClock.callAfter(0.2, [&] { log << QStringLiteral("cancelled"); });
        asClock.callAfter(1.2, [&] {
            log << QStringLiteral("call@%1").arg(clock.now());
            // Made from a call: measured from the call's own time, run in the same move.
            asClock.callAfter(0.5, [&] { log << QStringLiteral("nested@%1").arg(clock.now()); });
        });
        asClock.callAfter(-5, [&] { log << QStringLiteral("now@%1").arg(clock.now()); });
        QVERIFY(log.isEmpty()); // never inside callAfter
        asClock.cancel(cancelled);

        clock.setNow(1002);
        QCOMPARE(log,
            (QStringList { QStringLiteral("now@1000"), QStringLiteral("beacons"),
                QStringLiteral("call@1001.2"), QStringLiteral("gps"), QStringLiteral("nested@1001.7"),
                QStringLiteral("beacons") }));
    }

    // The scripted user grants background use from "not determined" and "when in use" only,
    // and the requests are kept in the order made.
    void backgroundRequestIsScripted_data()
    {
        QTest::addColumn<AuthorizationStatus>("before");
        QTest::addColumn<AuthorizationStatus>("after");
        QTest::newRow("not determined")
            << AuthorizationStatus::NotDetermined << AuthorizationStatus::AuthorizedAlways;
        QTest::newRow("when in use") << AuthorizationStatus::AuthorizedWhenInUse
                                     << AuthorizationStatus::AuthorizedAlways;
        QTest::newRow("denied") << AuthorizationStatus::Denied << AuthorizationStatus::Denied;
    }

    void backgroundRequestIsScripted()
    {
        QFETCH(AuthorizationStatus, before);
        QFETCH(AuthorizationStatus, after);
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse(kTrace), &clock);
        replay.setAuthorization(before);
        auto manager = replay.locationManagerFactory()();
        manager->requestWhenInUseAuthorization();
        manager->requestAlwaysAuthorization();
        QTRY_COMPARE(manager->authorizationStatus(), after);
        QCOMPARE(replay.authorizationRequests(), QStringList({ "whenInUse", "always" }));
    }

    // A manager starts with the replay's accuracy; a full-accuracy request grants it to the
    // manager that asked and says so as an authorisation change.
    void accuracyStartsAsTheReplaySays_data()
    {
        QTest::addColumn<bool>("precise");
        QTest::newRow("reduced (a phone)") << false;
        QTest::newRow("full (a desktop)") << true;
    }

    void accuracyStartsAsTheReplaySays()
    {
        QFETCH(bool, precise);
        ReplayClock clock(1000);
        SensorReplay replay(*SensorTrace::parse(kTrace), &clock);
        replay.setAuthorization(AuthorizationStatus::AuthorizedAlways);
        if (precise)
            replay.setAccuracy(AccuracyAuthorization::Full);
        auto manager = replay.locationManagerFactory()();
        QCOMPARE(manager->accuracyAuthorization(),
            precise ? AccuracyAuthorization::Full : AccuracyAuthorization::Reduced);
        QSignalSpy changed(manager.get(), &LocationManager::authorizationChanged);
        manager->requestTemporaryFullAccuracy(QStringLiteral("walk"));
        QCOMPARE(manager->accuracyAuthorization(), AccuracyAuthorization::Full);
        QTRY_COMPARE(changed.count(), precise ? 0 : 1);
        // A manager made later starts as the replay says, not as the one that asked.
        QCOMPARE(replay.locationManagerFactory()()->accuracyAuthorization(),
            precise ? AccuracyAuthorization::Full : AccuracyAuthorization::Reduced);
    }
};

QTEST_GUILESS_MAIN(TestSensorReplay)
#include "tst_sensorreplay.moc"
