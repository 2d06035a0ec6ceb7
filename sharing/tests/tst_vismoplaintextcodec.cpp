// SPDX-License-Identifier: MIT
// The JSON form of the location message's plaintext, and its trip through an envelope.
#include "sharing/crypto/vismocrypto.h"
#include "sharing/vismoplaintextcodec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace qvn;

namespace {

// Exercises the codec from both sides: which keys are written, which numbers are refused, which
// inputs can be read, and whether a message survives sealing and opening. The full message serves
// as the expected value of both round trips and as the valid base in which the non-finite rows
// spoil one field at a time. Key names are compared as sorted lists, so no test depends on the
// order in which the encoder writes them.
QStringList keysOf(const QByteArray &json)
{
    QStringList keys = QJsonDocument::fromJson(json).object().keys();
    keys.sort();
    return keys;
}

// Sets nine fields. The coordinates carry 13 decimals, so rounding in the JSON text has a chance
// to show in the round-trip comparisons.
VismoPlaintext fullMessage()
{
    VismoPlaintext m;
    m.lon = 8.5480123456789;
    m.lat = 47.3763987654321;
    m.levelId = QStringLiteral("HG-E");
    m.building = QStringLiteral("HG");
    m.roomId = QStringLiteral("HG E 41");
    m.accuracyM = 3.25;
    m.poseId = QStringLiteral("studying");
    m.ts = 1765500000.125;
    m.event = QStringLiteral("arrived");
    return m;
}

} // namespace

class TestVismoPlaintextCodec : public QObject
{
    Q_OBJECT
private slots:
    void emptyMessageIsEmptyObject()
    {
        QCOMPARE(VismoPlaintextCodec::encode({}), std::optional<QByteArray>("{}"));
    }

    void onlyPresentFieldsAreWritten()
    {
        VismoPlaintext m;
        m.building = QStringLiteral("HG");
        m.ts = 1765500000.5;
        m.event = QStringLiteral("arrived");
        const auto json = VismoPlaintextCodec::encode(m);
        QVERIFY(json);
        QCOMPARE(keysOf(*json), (QStringList { "building", "event", "ts" }));
        // A key holding null would still be an ordinary key, so the raw text is searched too. This
        // works because none of the three values set above contains that word.
        QVERIFY(!json->contains("null"));
    }

    void allFieldsUseSnakeCaseAndReadBack()
    {
        const auto json = VismoPlaintextCodec::encode(fullMessage());
        QVERIFY(json);
        QCOMPARE(keysOf(*json),
            (QStringList {
                "accuracy_m", "building", "event", "lat", "level_id", "lon", "pose_id", "room_id", "ts" }));
        QCOMPARE(VismoPlaintextCodec::decode(*json), std::optional<VismoPlaintext>(fullMessage()));
    }

    void nonFiniteNumbersCannotBeEncoded_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("lon NaN") << 0 << nan;
        QTest::newRow("lat +inf") << 1 << inf;
        QTest::newRow("accuracy -inf") << 2 << -inf;
        QTest::newRow("ts NaN") << 3 << nan;
    }
    void nonFiniteNumbersCannotBeEncoded()
    {
        QFETCH(int, field);
        QFETCH(double, value);
        VismoPlaintext m = fullMessage();
        // The row's index picks the field: 2 is accuracyM, so "accuracy -inf" leaves the other
        // three numbers finite and the refusal must come from that one. The order here has to
        // match the indices in the data rows.
        std::optional<double> *fields[] = { &m.lon, &m.lat, &m.accuracyM, &m.ts };
        *fields[field] = value;
        QVERIFY(!VismoPlaintextCodec::encode(m));
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"building":"HG","mood":"great","v":2})") << true;
        QTest::newRow("camelCase read too") << QByteArray(R"({"levelId":"HG-E"})") << true;
        QTest::newRow("null is absent") << QByteArray(R"({"lon":null})") << true;
        // Well-formed JSON, but the top level is not an object.
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("not json") << QByteArray("lon=8.5") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Text is not converted to a number, even when it reads as one.
        QTest::newRow("number as text") << QByteArray(R"({"lon":"8.5"})") << false;
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        // Only success or failure is compared; the values read are checked by the round trips.
        QCOMPARE(VismoPlaintextCodec::decode(json).has_value(), valid);
    }

    void sealedMessageRoundTrip()
    {
        const auto key = X25519PrivateKey::generate();
        const auto json = VismoPlaintextCodec::encode(fullMessage());
        // Sealing takes just the public half of the pair; opening below needs the private half.
        const auto envelope = VismoCrypto::seal(*json, key.value().publicKey());
        const auto opened = VismoCrypto::open(envelope.value(), key.value());
        QVERIFY(opened);
        QCOMPARE(VismoPlaintextCodec::decode(opened.value()), std::optional<VismoPlaintext>(fullMessage()));
    }
};

QTEST_GUILESS_MAIN(TestVismoPlaintextCodec)
#include "tst_vismoplaintextcodec.moc"
