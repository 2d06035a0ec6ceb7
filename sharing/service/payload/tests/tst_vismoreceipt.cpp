// SPDX-License-Identifier: MIT
// Which key opens an item, and what an opened plaintext becomes.
#include "sharing/service/payload/vismoopeningkey.h"
#include "sharing/service/payload/vismoreceipt.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks two functions that stand between a received item and its use: the choice of a key by
// recipient, and the turning of an opened plaintext into a receipt. The table-driven tests run
// once per row, so the columns a _data slot declares must match in name and type what its test
// fetches. No system clock is read: the receipt time handed in is this fixed value, and expected
// times are offsets from it.
const QDateTime kReceived = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Leaves the event unset, so the result reads as a position and not as an arrival.
VismoPlaintext at(double lon, double lat, std::optional<double> ts = std::nullopt)
{
    VismoPlaintext plaintext;
    plaintext.lon = lon;
    plaintext.lat = lat;
    plaintext.ts = ts;
    return plaintext;
}

} // namespace

class TestVismoReceipt : public QObject
{
    Q_OBJECT
private slots:
    void openingKey_data()
    {
        QTest::addColumn<QString>("recipient"); // "<none>": absent
        QTest::addColumn<QString>("ownUser");
        QTest::addColumn<bool>("haveAccountKey");
        QTest::addColumn<int>("key");
        // The column holds the enum as an int, and the test casts the function's answer the same
        // way before comparing.
        const int none = int(VismoOpeningKey::none);
        const int device = int(VismoOpeningKey::device);
        const int account = int(VismoOpeningKey::account);
        QTest::newRow("no recipient, account key held") << "<none>"
                                                        << "u-me" << true << account;
        QTest::newRow("no recipient, no account key") << "<none>"
                                                      << "u-me" << false << device;
        QTest::newRow("own account") << "acct:u-me"
                                     << "u-me" << true << account;
        // A named recipient gets no fallback. The item was sealed for the account, so the device
        // key could not open it, and a missing account key gives none here where an absent
        // recipient gives device.
        QTest::newRow("own account without its key") << "acct:u-me"
                                                     << "u-me" << false << none;
        QTest::newRow("another account") << "acct:u-other"
                                         << "u-me" << true << none;
        // With an empty user id the text to compare with would be just "acct:", which equals this
        // recipient. The check for an empty user id is what keeps the answer at none although an
        // account key is held.
        QTest::newRow("account item while signed out") << "acct:"
                                                       << "" << true << none;
        QTest::newRow("own device") << "dev-me"
                                    << "u-me" << true << device;
        QTest::newRow("another device") << "dev-other"
                                        << "u-me" << true << none;
    }
    void openingKey()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, ownUser);
        QFETCH(bool, haveAccountKey);
        QFETCH(int, key);
        const std::optional<QString> id = recipient == u"<none>" ? std::nullopt : std::optional(recipient);
        QCOMPARE(int(vismoOpeningKey(id, QStringLiteral("dev-me"), ownUser, haveAccountKey)), key);
    }

    void receipt_data()
    {
        QTest::addColumn<VismoPlaintext>("plaintext");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("secondsBeforeReceipt"); // of the resulting time
        QTest::addColumn<bool>("stamped");
        const double received = double(kReceived.toSecsSinceEpoch());
        QTest::newRow("stamped fix") << at(13.4, 52.5, received - 30) << true << qint64(30) << true;
        QTest::newRow("no ts: receipt time") << at(13.4, 52.5) << true << qint64(0) << false;
        // A stamp one year ahead is within the accepted range, so it counts as usable and stamped
        // stays true; only the time is cut to the receipt time. In the rows below the ts itself is
        // refused, which gives the same time but stamped false.
        QTest::newRow("future ts clamped to receipt time")
            << at(13.4, 52.5, received + 86400 * 365) << true << qint64(0) << true;
        QTest::newRow("NaN ts counts as absent") << at(13.4, 52.5, qQNaN()) << true << qint64(0) << false;
        QTest::newRow("infinite ts counts as absent") << at(13.4, 52.5, qInf()) << true << qint64(0) << false;
        // 1e300 is finite, so only the upper limit stops it. It has to be stopped before the
        // conversion to milliseconds, as a 64-bit integer cannot hold it.
        QTest::newRow("ts past year 9999 counts as absent")
            << at(13.4, 52.5, 1e300) << true << qint64(0) << false;
        QTest::newRow("negative ts counts as absent") << at(13.4, 52.5, -1e300) << true << qint64(0) << false;
        // The limits are inclusive: exactly -180 and 90 are kept, while 180.01 and -90.01 below
        // are not.
        QTest::newRow("edge of the globe") << at(-180, 90) << true << qint64(0) << false;
        QTest::newRow("lon off the globe") << at(180.01, 0) << false << qint64(0) << false;
        QTest::newRow("lat off the globe") << at(0, -90.01) << false << qint64(0) << false;
        QTest::newRow("lon NaN") << at(qQNaN(), 0) << false << qint64(0) << false;
        QTest::newRow("lat infinite") << at(0, qInf()) << false << qint64(0) << false;
        VismoPlaintext noLat;
        noLat.lon = 1;
        QTest::newRow("no lat") << noLat << false << qint64(0) << false;
    }
    void receipt()
    {
        QFETCH(VismoPlaintext, plaintext);
        QFETCH(bool, kept);
        QFETCH(qint64, secondsBeforeReceipt);
        QFETCH(bool, stamped);
        const auto receipt = vismoReceipt(plaintext, QStringLiteral("u-f"), kReceived);
        QCOMPARE(receipt.has_value(), kept);
        // An empty receipt is the expected result for a row that is not kept, so its last two
        // columns are never compared.
        if (!receipt)
            return;
        QCOMPARE(receipt->kind, VismoReceipt::Kind::fix);
        QCOMPARE(receipt->location.timestamp, kReceived.addSecs(-secondsBeforeReceipt));
        QCOMPARE(receipt->stamped, stamped);
        QCOMPARE(receipt->location.lon, *plaintext.lon);
        QCOMPARE(receipt->location.lat, *plaintext.lat);
    }

    void fixCarriesEveryField()
    {
        // The stamp lies 9.5 s before receipt, and its half second shows that milliseconds
        // survive: 1799999990.5 s becomes 1799999990500 ms, which is the receipt time minus 9500
        // ms.
        VismoPlaintext plaintext = at(13.4, 52.5, 1'799'999'990.5);
        plaintext.levelId = QStringLiteral("L1");
        plaintext.building = QStringLiteral("HB");
        plaintext.roomId = QStringLiteral("HB-101");
        plaintext.accuracyM = 4.5;
        plaintext.poseId = QStringLiteral("walk");
        const FriendLocation expected { QStringLiteral("u-f"), 13.4, 52.5, QStringLiteral("L1"),
            QStringLiteral("HB"), QStringLiteral("HB-101"), 4.5, QStringLiteral("walk"),
            kReceived.addMSecs(-9500) };
        QCOMPARE(vismoReceipt(plaintext, QStringLiteral("u-f"), kReceived)->location, expected);
        // A bad accuracy costs only the accuracy: the receipt must still exist, or the dereference
        // below would be invalid.
        plaintext.accuracyM = qQNaN();
        QCOMPARE(vismoReceipt(plaintext, QStringLiteral("u-f"), kReceived)->location.accuracyM, std::nullopt);
    }

    void arrivalIgnoresThePosition_data()
    {
        QTest::addColumn<VismoPlaintext>("plaintext");
        QTest::addColumn<bool>("stamped");
        // Either coordinate alone would get a position refused, so a receipt can only come from
        // the arrival branch, which returns before the coordinates are looked at.
        VismoPlaintext stamped = at(qQNaN(), 500, 1'799'999'000);
        stamped.event = QStringLiteral("arrived");
        stamped.building = QStringLiteral("HB");
        VismoPlaintext unstamped = stamped;
        unstamped.ts.reset();
        QTest::newRow("stamped, with a position off the globe") << stamped << true;
        QTest::newRow("without ts") << unstamped << false;
    }
    void arrivalIgnoresThePosition()
    {
        QFETCH(VismoPlaintext, plaintext);
        QFETCH(bool, stamped);
        const auto receipt = vismoReceipt(plaintext, QStringLiteral("u-f"), kReceived);
        QVERIFY(receipt);
        QCOMPARE(receipt->kind, VismoReceipt::Kind::arrival);
        QCOMPARE(receipt->location.building, std::optional<QString>("HB"));
        QCOMPARE(receipt->stamped, stamped);
    }

    // The position is valid, so the empty sender alone explains the missing receipt.
    void emptySenderIsSkipped() { QVERIFY(!vismoReceipt(at(1, 1), QString(), kReceived)); }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVismoReceipt)
#include "tst_vismoreceipt.moc"
