// SPDX-License-Identifier: MIT
// The account-key wrap: blob format, golden blobs made by an independent AES-GCM
// implementation, and every way a blob is refused.
#include "sharing/crypto/aead.h"
#include "sharing/crypto/base64.h"
#include "sharing/crypto/keywrap.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

// The default fill is the key the golden ciphertexts were made with; any other fill stands for a
// wrong key. AES-256 needs the full 32 bytes, and the result is dereferenced unchecked, so the
// length has to stay as it is.
KeyDerivation::SymmetricKey encKey(char fill = '\x01')
{
    return *KeyDerivation::SymmetricKey::fromBytes(QByteArray(32, fill));
}

// The private key 00 01 … 1f; its public key and wraps under encKey() for user "u-1".
QByteArray goldenPrivate()
{
    QByteArray out;
    for (int i = 0; i < 32; ++i)
        out.append(char(i));
    return out;
}
const QString kGoldenPublic = QStringLiteral("j0DFrbaPJWJK5bIU6nZ6bslNgp09e14a0bpvPiE4KF8=");
const QString kGoldenNonce12 = QStringLiteral("AgICAgICAgICAgIC");
// 64 characters are 48 bytes: the 32 of the private key and a 16-byte tag.
const QString kGoldenCt12
    = QStringLiteral("B9fLSk5Sx/rbxbbDUKrMvbKkw/z/pJtmxZ764GTmamC6c8XfY+MQCQZR9q+sNgdR");
// A second wrap of the same key with a longer nonce. GCM derives its starting counter differently
// when the nonce is not 12 bytes, so it has a ciphertext of its own. Only unwrap() can use it;
// wrapWithNonce() refuses this size.
const QString kGoldenNonce16 = QStringLiteral("AgICAgICAgICAgICAgICAg==");
const QString kGoldenCt16
    = QStringLiteral("cDeVSdvEKRPWJXgXqVfdJeaoizubmoRxHawfzJu4ZEx8FeBnrY6OHgab7a/hAzMv");

// std::nullopt for alg leaves the field out, whereas an empty string is a field that is present
// but empty; unwrap() accepts the first and refuses the second.
KeyBlob blob(std::optional<QString> alg, QString nonce, QString ct)
{
    KeyBlob b;
    b.v = 1;
    b.alg = std::move(alg);
    b.nonceB64 = std::move(nonce);
    b.ctB64 = std::move(ct);
    return b;
}

} // namespace

class TestKeyWrap : public QObject
{
    Q_OBJECT
private slots:
    void wrapMatchesGolden()
    {
        const auto key = X25519PrivateKey::fromRaw(goldenPrivate());
        // Checked first, so that a wrong private key is not mistaken for a fault in the wrap.
        QCOMPARE(Base64::encode(key->publicKey().view()), kGoldenPublic);
        // With the nonce given by the caller the output is reproducible and can be compared byte
        // for byte; wrap() picks its own.
        const auto wrapped
            = KeyWrap::wrapWithNonce(*key, encKey(), QStringLiteral("u-1"), *Base64::decode(kGoldenNonce12));
        QVERIFY(wrapped);
        QCOMPARE(wrapped.value(), blob(QStringLiteral("AES-256-GCM"), kGoldenNonce12, kGoldenCt12));
        // QJsonObject keeps its keys sorted, hence alg, ct_b64, nonce_b64, v. The text pins the
        // snake_case names for writing, although fromJson() also reads camelCase.
        QCOMPARE(QJsonDocument(wrapped.value().toJson()).toJson(QJsonDocument::Compact),
            QByteArray("{\"alg\":\"AES-256-GCM\",\"ct_b64\":\"") + kGoldenCt12.toLatin1()
                + "\",\"nonce_b64\":\"AgICAgICAgICAgIC\",\"v\":1}");
    }

    void freshWrapRoundTrip()
    {
        const auto key = X25519PrivateKey::generate();
        QVERIFY(key);
        // Same key, same wrapping key and same user twice, so only the nonce can make the two
        // blobs differ.
        const auto a = KeyWrap::wrap(key.value(), encKey(), QStringLiteral("u-9"));
        const auto b = KeyWrap::wrap(key.value(), encKey(), QStringLiteral("u-9"));
        QVERIFY(a && b);
        QCOMPARE(Base64::decode(a.value().nonceB64)->size(), 12);
        QCOMPARE(Base64::decode(a.value().ctB64)->size(), 48);
        // AES-GCM loses its protection when a nonce is used twice with one key, so each wrap needs
        // a new one.
        QVERIFY(a.value().nonceB64 != b.value().nonceB64);
        const auto opened = KeyWrap::unwrap(a.value(), encKey(), QStringLiteral("u-9"));
        QVERIFY(opened);
        QVERIFY(opened.value().raw() == key.value().raw());
    }

    void unwrap_data()
    {
        QTest::addColumn<KeyBlob>("input");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<char>("keyFill");
        QTest::addColumn<int>("error"); // -1: opens to the golden key
        const QString u = QStringLiteral("u-1");
        const QString gcm = QStringLiteral("AES-256-GCM");
        QTest::newRow("golden") << blob(gcm, kGoldenNonce12, kGoldenCt12) << u << '\x01' << -1;
        // A blob without alg is read as AES-256-GCM.
        QTest::newRow("alg absent") << blob(std::nullopt, kGoldenNonce12, kGoldenCt12) << u << '\x01' << -1;
        KeyBlob noVersion = blob(gcm, kGoldenNonce12, kGoldenCt12);
        noVersion.v = 7; // never examined
        QTest::newRow("other v") << noVersion << u << '\x01' << -1;
        // Reading is wider than writing here: a 16-byte nonce opens, though no wrap can be made
        // with one.
        QTest::newRow("16-byte nonce") << blob(gcm, kGoldenNonce16, kGoldenCt16) << u << '\x01' << -1;
        // The algorithm name must match exactly, including its case.
        QTest::newRow("alg lower case") << blob(QStringLiteral("aes-256-gcm"), kGoldenNonce12, kGoldenCt12)
                                        << u << '\x01' << int(CryptoError::badFormat);
        // QString() becomes an optional that holds an empty string, so this is not the absent case
        // above and is refused.
        QTest::newRow("alg empty") << blob(QString(), kGoldenNonce12, kGoldenCt12) << u << '\x01'
                                   << int(CryptoError::badFormat);
        QTest::newRow("alg other") << blob(QStringLiteral("ChaCha20-Poly1305"), kGoldenNonce12, kGoldenCt12)
                                   << u << '\x01' << int(CryptoError::badFormat);
        // One character short of the golden nonce; 15 characters are no complete base64, and the
        // decoder must not guess the rest.
        QTest::newRow("nonce not base64") << blob(gcm, QStringLiteral("AgICAgICAgICAgI"), kGoldenCt12) << u
                                          << '\x01' << int(CryptoError::badFormat);
        // A trailing line break is refused as well, so text has to be stripped before it gets
        // here.
        QTest::newRow("ct not base64") << blob(gcm, kGoldenNonce12, kGoldenCt12 + QLatin1Char('\n')) << u
                                       << '\x01' << int(CryptoError::badFormat);
        // 16 bytes are a tag with nothing in front of it. This is refused by length as badFormat,
        // before any decryption.
        QTest::newRow("ct 16 bytes") << blob(gcm, kGoldenNonce12, Base64::encode(QByteArray(16, 'x'))) << u
                                     << '\x01' << int(CryptoError::badFormat);
        QTest::newRow("ct empty") << blob(gcm, kGoldenNonce12, QString()) << u << '\x01'
                                  << int(CryptoError::badFormat);
        // One byte more passes the length check and fails only when the tag is verified, so the
        // error changes from badFormat to aead. The two rows fix that boundary.
        QTest::newRow("ct 17 bytes") << blob(gcm, kGoldenNonce12, Base64::encode(QByteArray(17, 'x'))) << u
                                     << '\x01' << int(CryptoError::aead);
        // Unlike the ciphertext, a nonce of the wrong length has no format error of its own; it
        // surfaces as aead, and so does an empty one.
        QTest::newRow("nonce 11 bytes") << blob(gcm, Base64::encode(QByteArray(11, '\x02')), kGoldenCt12) << u
                                        << '\x01' << int(CryptoError::aead);
        QTest::newRow("nonce empty") << blob(gcm, QString(), kGoldenCt12) << u << '\x01'
                                     << int(CryptoError::aead);
        // The user id goes in as associated data, so a blob moved to another account does not open
        // even with the right key.
        QTest::newRow("other user id") << blob(gcm, kGoldenNonce12, kGoldenCt12) << QStringLiteral("u-2")
                                       << '\x01' << int(CryptoError::aead);
        // The id is used as it stands, without changing its case.
        QTest::newRow("user id case") << blob(gcm, kGoldenNonce12, kGoldenCt12) << QStringLiteral("U-1")
                                      << '\x01' << int(CryptoError::aead);
        QTest::newRow("wrong key") << blob(gcm, kGoldenNonce12, kGoldenCt12) << u << '\x02'
                                   << int(CryptoError::aead);
    }
    void unwrap()
    {
        QFETCH(KeyBlob, input);
        QFETCH(QString, userId);
        QFETCH(char, keyFill);
        QFETCH(int, error);
        const auto opened = KeyWrap::unwrap(input, encKey(keyFill), userId);
        // Rows with -1 must yield the golden key; the others hold the CryptoError value as an int,
        // so one column serves both outcomes.
        if (error < 0) {
            QVERIFY(opened);
            QCOMPARE(opened.value().raw().view().toByteArray(), goldenPrivate());
        } else {
            QVERIFY(!opened);
            QCOMPARE(int(opened.error()), error);
        }
    }

    // A blob that authenticates but holds something other than 32 bytes is not a key.
    void authenticWrongLengthIsBadKey()
    {
        const auto key = X25519PrivateKey::fromRaw(goldenPrivate());
        const QByteArray nonce(12, '\x09');
        // Room for 20 bytes of content and the 16-byte tag. seal() writes through a raw pointer
        // and cannot grow the array, so it needs its full size beforehand.
        QByteArray sealed(20 + 16, '\0');
        // The key and the associated data are those unwrap() uses for "u-1", so the tag verifies
        // and only the 20-byte content is wrong.
        QVERIFY(Aead::seal(Aead::Algorithm::aes256Gcm, encKey().view(), nonce, KeyWrap::associatedData("u-1"),
            QByteArray(20, '\x33'), reinterpret_cast<std::uint8_t *>(sealed.data())));
        const auto opened = KeyWrap::unwrap(blob(std::nullopt, Base64::encode(nonce), Base64::encode(sealed)),
            encKey(), QStringLiteral("u-1"));
        QVERIFY(!opened);
        QCOMPARE(opened.error(), CryptoError::badKey);
    }

    void everyCiphertextFlipFails()
    {
        const QByteArray ct = *Base64::decode(kGoldenCt12);
        // Runs over all 48 bytes, so damage to the encrypted key and damage to the tag are both
        // covered.
        for (int i = 0; i < ct.size(); ++i) {
            QByteArray bent = ct;
            // Flipping one bit is sure to change the byte, whatever its value; the cast is needed
            // because the XOR is done in int.
            bent[i] = char(bent[i] ^ 0x01);
            const auto opened = KeyWrap::unwrap(
                blob(std::nullopt, kGoldenNonce12, Base64::encode(bent)), encKey(), QStringLiteral("u-1"));
            QVERIFY(!opened);
            QCOMPARE(opened.error(), CryptoError::aead);
        }
    }

    void wrapRefusesOtherNonceSizes()
    {
        const auto key = X25519PrivateKey::fromRaw(goldenPrivate());
        // 13 and 16 are sizes GCM itself could work with, but new blobs are limited to 12 bytes.
        // Here the error is badFormat, while unwrap() reports aead for an 11-byte nonce.
        for (int size : { 0, 11, 13, 16 }) {
            const auto wrapped
                = KeyWrap::wrapWithNonce(*key, encKey(), QStringLiteral("u"), QByteArray(size, 'n'));
            QVERIFY(!wrapped);
            QCOMPARE(wrapped.error(), CryptoError::badFormat);
        }
    }

    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<KeyBlob>("expected");
        // Each of these decodes to a single byte, far too short for a real blob. Parsing checks
        // only names and types; the lengths are left to unwrap().
        const QString n = QStringLiteral("bg=="), c = QStringLiteral("Yw==");
        KeyBlob bare = blob(std::nullopt, n, c);
        // blob() sets v to 1, so it is cleared here to describe JSON that has neither v nor alg.
        bare.v.reset();
        QTest::newRow("snake_case") << QByteArray(
            R"({"v":1,"alg":"AES-256-GCM","nonce_b64":"bg==","ct_b64":"Yw=="})")
                                    << true << blob(QStringLiteral("AES-256-GCM"), n, c);
        QTest::newRow("camelCase") << QByteArray(R"({"nonceB64":"bg==","ctB64":"Yw=="})") << true << bare;
        // An explicit null in an optional field counts as not being there and does not spoil the
        // blob.
        QTest::newRow("nulls are absent")
            << QByteArray(R"({"v":null,"alg":null,"nonce_b64":"bg==","ct_b64":"Yw=="})") << true << bare;
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"x":[1],"nonce_b64":"bg==","ct_b64":"Yw=="})") << true << bare;
        QTest::newRow("missing ct") << QByteArray(R"({"nonce_b64":"bg=="})") << false << KeyBlob();
        QTest::newRow("numeric nonce")
            << QByteArray(R"({"nonce_b64":5,"ct_b64":"Yw=="})") << false << KeyBlob();
        // v may be absent, but if present it has to be a whole number. The text "1" and the 1.5 of
        // the next row reject the whole blob, even though unwrap() pays no attention to the value.
        QTest::newRow("v as text") << QByteArray(R"({"v":"1","nonce_b64":"bg==","ct_b64":"Yw=="})") << false
                                   << KeyBlob();
        QTest::newRow("v fractional")
            << QByteArray(R"({"v":1.5,"nonce_b64":"bg==","ct_b64":"Yw=="})") << false << KeyBlob();
        QTest::newRow("alg as number")
            << QByteArray(R"({"alg":1,"nonce_b64":"bg==","ct_b64":"Yw=="})") << false << KeyBlob();
        // The top level must be an object; a valid blob inside an array is not searched for.
        QTest::newRow("array") << QByteArray(R"([{"nonce_b64":"bg==","ct_b64":"Yw=="}])") << false
                               << KeyBlob();
        QTest::newRow("not json") << QByteArray("nonce=bg==") << false << KeyBlob();
        QTest::newRow("empty") << QByteArray() << false << KeyBlob();
    }
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(KeyBlob, expected);
        // fromJson() is called here with raw text and below with the object from toJson(), so both
        // ways in are covered.
        const auto parsed = KeyBlob::fromJson(QByteArrayView(json));
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, expected);
            // Writing and reading again must give the same blob, which includes leaving an absent
            // v or alg absent and turning camelCase input into names that can be read back.
            QCOMPARE(KeyBlob::fromJson(parsed->toJson()), parsed);
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyWrap)
#include "tst_keywrap.moc"
