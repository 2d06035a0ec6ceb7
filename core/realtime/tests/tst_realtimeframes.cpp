// SPDX-License-Identifier: MIT
#include "core/realtime/realtimeframes.h"
#include "core/realtime/reconnectbackoff.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::realtime;

// Checks the frame codec and the back-off arithmetic, neither of which needs a socket or a clock.
class TestRealtimeFrames : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        // The rows follow the variant's size, so a new alternative gets a row by itself and needs
        // a sample at the same position in `roundTrip`.
        for (int k = 0; k < int(std::variant_size_v<Frame>); ++k)
            QTest::newRow(qPrintable(QString::number(k))) << k;
    }
    void roundTrip()
    {
        QFETCH(int, kind);
        // The explicit length keeps the leading zero byte, at which a plain C string would end.
        const QByteArray binary("\x00\x01\xff payload", 11);
        // The order must match the alternatives of `Frame`, because `kind` serves both as index
        // here and as the expected variant index.
        const Frame frames[] = { Connect { QStringLiteral("tök") }, Connected { QStringLiteral("c1") },
            Subscribe { QStringLiteral("vismo:#42") }, Subscribed { QStringLiteral("bundles") },
            Unsubscribe { QStringLiteral("occupancy:KM") },
            Publication { QStringLiteral("food:session_7"), binary }, Publish { QStringLiteral("x"), binary },
            Ping { 7 }, Pong { 8 }, Error { 403, QStringLiteral("no"), QStringLiteral("ch") } };
        const Frame &frame = frames[kind];
        const auto decoded = decodeFrame(encodeFrame(frame));
        QVERIFY(decoded);
        QCOMPARE(int(decoded->index()), kind);
        // The frame structs define no equality, so their encoded bytes are compared instead.
        QCOMPARE(encodeFrame(*decoded), encodeFrame(frame));
        if (const auto *p = std::get_if<Publication>(&*decoded))
            QCOMPARE(p->data, binary);
    }
    void malformedBytesAreNoFrame_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty (no kind)") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\xff\xff\xff\xff", 4);
        QTest::newRow("truncated length") << QByteArray("\x32\x10\x0a", 3);
        // Well-formed bytes without a known kind must give nullopt as well.
        QTest::newRow("unknown field only") << QByteArray("\xf8\x07\x01", 3);
    }
    void malformedBytesAreNoFrame()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!decodeFrame(bytes));
    }
    void backoffGrowsToItsCapWithJitter()
    {
        ReconnectBackoff backoff(100, 1000, 0.5);
        QCOMPARE(backoff.nextDelayMs(0.0), 100);
        QCOMPARE(backoff.nextDelayMs(0.0), 200);
        QCOMPARE(backoff.nextDelayMs(0.999999), 200); // 400 scaled by ~0.5
        QCOMPARE(backoff.nextDelayMs(0.0), 800);
        // The fifth base would be 100 · 2^4 = 1600, which the cap cuts to 1000.
        QCOMPARE(backoff.nextDelayMs(0.0), 1000);
        // Enough calls to pass the exponent's limit of 30; the delay must stay at the cap.
        for (int i = 0; i < 100; ++i)
            QVERIFY(backoff.nextDelayMs(0.0) == 1000);
        backoff.reset();
        QCOMPARE(backoff.nextDelayMs(0.0), 100);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeFrames)
#include "tst_realtimeframes.moc"
