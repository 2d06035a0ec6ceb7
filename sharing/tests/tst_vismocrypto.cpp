// SPDX-License-Identifier: MIT
// The sealed location message: envelope layout, round trips, and how every damaged form fails.
#include "sharing/crypto/base64.h"
#include "sharing/crypto/vismocrypto.h"

#include <QtTest>

using namespace qvn;

namespace {

X25519PrivateKey fixedKey(char fill)
{
    return *X25519PrivateKey::fromRaw(QByteArray(32, fill));
}

QByteArray patterned(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 31 + 7) & 0xff);
    return out;
}

} // namespace

class TestVismoCrypto : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 0, 1, 15, 16, 17, 1000, 65536 })
            QTest::addRow("%d bytes", size) << size;
    }
    void roundTrip()
    {
        QFETCH(int, size);
        const auto key = fixedKey('\x01');
        const QByteArray plaintext = patterned(size);
        const auto envelope = VismoCrypto::seal(plaintext, key.publicKey());
        QVERIFY(envelope);
        // E = 32-byte enc || ciphertext || 16-byte tag; the text is its padded Base64.
        QCOMPARE(envelope.value().size(), VismoCrypto::envelopeLength(size));
        QCOMPARE(envelope.value().size(), 4 * ((size + 48 + 2) / 3));
        QCOMPARE(Base64::decode(envelope.value())->size(), size + 48);
        QVERIFY(!envelope.value().contains(QLatin1Char('\n')));
        const auto opened = VismoCrypto::open(envelope.value(), key);
        QVERIFY(opened);
        QCOMPARE(opened.value(), plaintext);
    }

    void twoSealsDiffer()
    {
        const auto key = fixedKey('\x02');
        const auto a = VismoCrypto::seal("{}", key.publicKey());
        const auto b = VismoCrypto::seal("{}", key.publicKey());
        QVERIFY(a && b);
        QVERIFY(a.value() != b.value());
        QVERIFY(Base64::decode(a.value())->first(32) != Base64::decode(b.value())->first(32));
    }

    void openFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<CryptoError>("error");
        const auto key = fixedKey('\x03');
        const QByteArray good = VismoCrypto::seal("{\"ts\":1}", key.publicKey()).value().toLatin1();
        QTest::newRow("empty text") << QByteArray() << CryptoError::tooShort;
        QTest::newRow("32 bytes") << QByteArray(32, 'x').toBase64() << CryptoError::tooShort;
        QTest::newRow("33 bytes") << QByteArray(33, 'x').toBase64() << CryptoError::hpke;
        QTest::newRow("48 bytes (tag only)") << QByteArray(48, 'x').toBase64() << CryptoError::hpke;
        // An encapsulated key of small order makes the key agreement yield zeros: refused.
        QTest::newRow("small-order enc")
            << (QByteArray(32, '\0') + QByteArray(17, 'c')).toBase64() << CryptoError::hpke;
        QTest::newRow("line break inside") << good.first(8) + "\n" + good.sliced(8) << CryptoError::badBase64;
        QTest::newRow("trailing line break") << good + "\n" << CryptoError::badBase64;
        QTest::newRow("leading space") << " " + good << CryptoError::badBase64;
        QTest::newRow("padding removed") << QByteArray(good).replace("=", "") << CryptoError::badBase64;
        QTest::newRow("url-safe alphabet")
            << QByteArray(good).replace('+', '-').replace('/', '_').append("-_-_") << CryptoError::badBase64;
        QTest::newRow("not base64") << QByteArray("hello, world") << CryptoError::badBase64;
        QTest::newRow("extra padded group") << good + "====" << CryptoError::badBase64;
    }
    void openFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(CryptoError, error);
        const auto opened = VismoCrypto::open(QByteArrayView(text), fixedKey('\x03'));
        QVERIFY(!opened);
        QCOMPARE(opened.error(), error);
    }

    void openWithOtherKeyFails()
    {
        const auto device = fixedKey('\x04');
        const auto account = fixedKey('\x05');
        const auto envelope = VismoCrypto::seal("{}", device.publicKey());
        const auto opened = VismoCrypto::open(envelope.value(), account);
        QVERIFY(!opened);
        QCOMPARE(opened.error(), CryptoError::hpke);
        QVERIFY(VismoCrypto::open(envelope.value(), device));
    }

    // Every single-byte change of E, re-encoded, fails in the HPKE step.
    void everyByteFlipFails()
    {
        const auto key = fixedKey('\x06');
        const QByteArray plaintext = "{\"building\":\"HG\",\"event\":\"arrived\",\"ts\":1700000000.5}";
        const QByteArray e = *Base64::decode(VismoCrypto::seal(plaintext, key.publicKey()).value());
        for (int i = 0; i < e.size(); ++i) {
            for (const char mask : { '\x01', '\x80', '\xff' }) {
                QByteArray bent = e;
                bent[i] = char(bent[i] ^ mask);
                const auto opened = VismoCrypto::open(Base64::encode(bent), key);
                QVERIFY2(!opened, qPrintable(QStringLiteral("byte %1 mask %2").arg(i).arg(int(uchar(mask)))));
                QCOMPARE(opened.error(), CryptoError::hpke);
            }
        }
    }

    // Every truncation of the text fails with the case its shape asks for: a length that is not a
    // multiple of 4 is bad Base64; a whole number of groups decodes and is too short or fails HPKE.
    void everyTruncationFails()
    {
        const auto key = fixedKey('\x07');
        const QString text = VismoCrypto::seal("{\"lat\":47.37,\"lon\":8.54}", key.publicKey()).value();
        for (int length = 0; length < text.size(); ++length) {
            const QString cut = text.first(length);
            CryptoError expected;
            if (length % 4 != 0)
                expected = CryptoError::badBase64;
            else if (length / 4 * 3 <= 32)
                expected = CryptoError::tooShort;
            else
                expected = CryptoError::hpke;
            const auto opened = VismoCrypto::open(cut, key);
            QVERIFY2(!opened, qPrintable(QStringLiteral("length %1").arg(length)));
            QCOMPARE(opened.error(), expected);
        }
    }

    // A last character whose unused low bits differ decodes to the same bytes (RFC 4648 3.5),
    // so the envelope still opens: the decoding rule refuses only foreign characters and
    // missing padding.
    void unusedBitsDecodeToSameBytes()
    {
        const auto key = fixedKey('\x08');
        // 2 plaintext bytes: E has 50 bytes, so the text ends in one "=" and two unused bits.
        QString text = VismoCrypto::seal("ab", key.publicKey()).value();
        QVERIFY(text.endsWith(QLatin1Char('=')) && !text.endsWith(QLatin1String("==")));
        const int last = int(text.size()) - 2;
        static const QString alphabet
            = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        const auto value = alphabet.indexOf(text[last]);
        text[last] = alphabet[value ^ 0x3];
        const auto opened = VismoCrypto::open(text, key);
        QVERIFY(opened);
        QCOMPARE(opened.value(), QByteArray("ab"));
    }

    void nonLatinTextIsBadBase64()
    {
        const auto opened = VismoCrypto::open(QStringLiteral("QUJD\u00e9QUJD"), fixedKey('\x09'));
        QVERIFY(!opened);
        QCOMPARE(opened.error(), CryptoError::badBase64);
    }

    void sealToSmallOrderKeyFails()
    {
        const auto envelope = VismoCrypto::seal("{}", X25519PublicKey {});
        QVERIFY(!envelope);
        QCOMPARE(envelope.error(), CryptoError::hpke);
    }
};

QTEST_GUILESS_MAIN(TestVismoCrypto)
#include "tst_vismocrypto.moc"
