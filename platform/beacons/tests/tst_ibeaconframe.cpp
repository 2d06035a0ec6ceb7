// SPDX-License-Identifier: MIT
#include "platform/beacons/blebeaconranger.h"
#include "platform/beacons/ibeaconframe.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;

// Checks the frame decoder against hand-built payloads and the ranger against advertisements fed
// in without an adapter. decodesFrame runs once per row of decodesFrame_data. The ranger test
// supplies its own clock value, so the time stamp is exact, while the real timer still drives the
// batch.
class TestIBeaconFrame : public QObject
{
    Q_OBJECT
private slots:
    void decodesFrame_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("power");
        const QByteArray uuid = QUuid("19370641-142B-227B-ABAE-645ADA3EAC52").toRfc4122();
        // The explicit length 5 keeps the zero bytes, at which a plain C string would end. 0x002A
        // is 42.
        QTest::newRow("7:42") << (QByteArray("\x02\x15", 2) + uuid + QByteArray("\x00\x07\x00\x2A\xC5", 5))
                              << true << 7 << 42 << -59;
        // Both numbers have their top bit set, so a signed read would show up here as a negative
        // value.
        QTest::newRow("max") << (QByteArray("\x02\x15", 2) + uuid + QByteArray("\xFF\xFF\x80\x00\xC0", 5))
                             << true << 65535 << 32768 << -64;
        QTest::newRow("trailing byte")
            << (QByteArray("\x02\x15", 2) + uuid + QByteArray("\x00\x00\x00\x00\xC5\x01", 6)) << true << 0
            << 0 << -59;
        // 2 + 16 + 3 = 21 bytes, two short of a frame.
        QTest::newRow("short") << (QByteArray("\x02\x15", 2) + uuid + QByteArray("\x00\x07\x00", 3)) << false
                               << 0 << 0 << 0;
        QTest::newRow("wrong type") << (QByteArray("\x03\x15", 2) + uuid
            + QByteArray("\x00\x07\x00\x2A\xC5", 5))
                                    << false << 0 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0;
    }
    void decodesFrame()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, valid);
        const auto frame = IBeaconFrame::decode(payload);
        QCOMPARE(frame.has_value(), valid);
        if (!valid)
            return;
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, power);
        QCOMPARE(frame->uuid, QUuid("19370641-142B-227B-ABAE-645ADA3EAC52"));
        QCOMPARE(frame->major, major);
        QCOMPARE(frame->minor, minor);
        QCOMPARE(frame->measuredPower, power);
        // Compares decoded frames, not payloads, so it also holds for the row with the trailing
        // byte, which encode does not reproduce.
        QCOMPARE(IBeaconFrame::decode(frame->encode()), frame);
    }

    // Advertisements of the ranged UUID become one batch per interval; others are ignored.
    void rangerBatchesAdvertisements()
    {
        const QUuid campus("19370641-142B-227B-ABAE-645ADA3EAC52");
        double now = 100.0;
        BleBeaconRanger ranger([&now] { return now; });
        ranger.setBatchIntervalMs(10);
        // Must come before startRanging, which otherwise starts a scan.
        ranger.setAdapterScanEnabled(false);
        QSignalSpy batches(&ranger, &BleBeaconRanger::ranged);
        ranger.startRanging(campus);
        ranger.ingestAdvertisement(IBeaconFrame { campus, 7, 42, -59 }.encode(), -70);
        // Same major and minor as the line before, so -65 replaces -70.
        ranger.ingestAdvertisement(IBeaconFrame { campus, 7, 42, -59 }.encode(), -65);
        ranger.ingestAdvertisement(IBeaconFrame { campus, 1, 2, -59 }.encode(), -80);
        // This UUID is not being ranged, so the frame is dropped although it is the strongest.
        ranger.ingestAdvertisement(IBeaconFrame { QUuid::createUuid(), 9, 9, -59 }.encode(), -50);
        // The timer can fire only once the event loop runs here, so the four advertisements fall
        // into the first batch.
        QVERIFY(batches.wait(2000));
        // Argument 0 of the signal is the UUID, argument 1 the batch.
        const auto batch = batches.takeFirst().at(1).value<RangingBatch>();
        QCOMPARE(batch.t, 100.0);
        QCOMPARE(batch.beacons.size(), 2);
        QCOMPARE(batch.beacons[0].major, 7);
        QCOMPARE(batch.beacons[0].rssi, -65);
        QCOMPARE(batch.beacons[1].minor, 2);
        ranger.stopRanging(campus);
        QVERIFY(!ranger.isRanging());
    }
};

QTEST_GUILESS_MAIN(TestIBeaconFrame)
#include "tst_ibeaconframe.moc"
