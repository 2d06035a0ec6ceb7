// SPDX-License-Identifier: MIT
// Password and passphrase derivation: salts, masters and the two HKDF keys. The golden values
// were computed with an independent PBKDF2/HMAC implementation at 1000 rounds.
#include "sharing/crypto/base64.h"
#include "sharing/crypto/keyderivation.h"

#include <QtTest>

using namespace qvn;

namespace {

// The golden strings below hold for this count only, as the count goes into every PBKDF2 result.
// Another value here means computing them all anew.
constexpr int kTestRounds = 1000;

QString b64(QByteArrayView bytes)
{
    return Base64::encode(bytes);
}

} // namespace

class TestKeyDerivation : public QObject
{
    Q_OBJECT
private slots:
    void passwordGolden_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("authKey");
        QTest::addColumn<QString>("encKey");
        QTest::newRow("alice") << QStringLiteral("alice") << QStringLiteral("correct horse")
                               << QStringLiteral("O1eLkHqX3J2wBoscynE0Vh5v335OO5Yfi88zT1gRTwo=")
                               << QStringLiteral("wT8Kw9Z9+Ij565ByJ3pSPg3SSs8KZrr+u3z8a5XQcjQ=")
                               << QStringLiteral("4vdBkDRoWzJ3GdT49v/Q/0R5vNxcmMRSXI6lipf8oeY=");
        // The username is trimmed and lower-cased before it becomes the salt, so "  Alice\n" is
        // "alice" and all three results equal those of the first row.
        QTest::newRow("spaces, line break, capitals")
            << QStringLiteral("  Alice\n") << QStringLiteral("correct horse")
            << QStringLiteral("O1eLkHqX3J2wBoscynE0Vh5v335OO5Yfi88zT1gRTwo=")
            << QStringLiteral("wT8Kw9Z9+Ij565ByJ3pSPg3SSs8KZrr+u3z8a5XQcjQ=")
            << QStringLiteral("4vdBkDRoWzJ3GdT49v/Q/0R5vNxcmMRSXI6lipf8oeY=");
        QTest::newRow("tabs and upper case")
            << QStringLiteral("\tALICE \r\n") << QStringLiteral("correct horse")
            << QStringLiteral("O1eLkHqX3J2wBoscynE0Vh5v335OO5Yfi88zT1gRTwo=")
            << QStringLiteral("wT8Kw9Z9+Ij565ByJ3pSPg3SSs8KZrr+u3z8a5XQcjQ=")
            << QStringLiteral("4vdBkDRoWzJ3GdT49v/Q/0R5vNxcmMRSXI6lipf8oeY=");
        // The password gets no such treatment: one capital letter changes the master, and with it
        // both keys.
        QTest::newRow("password case matters")
            << QStringLiteral("alice") << QStringLiteral("Correct horse")
            << QStringLiteral("IBbkVWVihRDLZvMReNGhO7EnmHSVxEo7ke9oKxofBAg=")
            << QStringLiteral("9nUhCp0X63ncJ50ZmmELvx0ppahHhZ+0bM0HhDvcSsQ=")
            << QStringLiteral("xxxBSdfis+Q6pL6gb/OLruwY01054WaONRUSNo196UE=");
    }
    void passwordGolden()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, master);
        QFETCH(QString, authKey);
        QFETCH(QString, encKey);
        // The derivation has two stages, and the master is checked before the keys are taken from
        // it, so a failure shows whether the password stage or the key stage is wrong.
        const auto derived = KeyDerivation::passwordMaster(username, password, kTestRounds);
        QVERIFY(derived);
        QCOMPARE(b64(derived.value().view()), master);
        const auto keys = KeyDerivation::Keys::fromMaster(derived.value());
        QVERIFY(keys);
        QCOMPARE(keys->authKeyB64, authKey);
        // 32 bytes in padded base64 are 44 characters: eleven groups of three bytes, the last one
        // incomplete, at four characters each.
        QCOMPARE(keys->authKeyB64.size(), 44);
        QCOMPARE(b64(keys->encKey.view()), encKey);
    }

    void passwordBytesAreUsedAsTyped_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case") << QStringLiteral("secret") << QStringLiteral("Secret");
        // Trimming stops at the username; a space typed at the end of a password counts.
        QTest::newRow("trailing space") << QStringLiteral("secret") << QStringLiteral("secret ");
        QTest::newRow("leading line break") << QStringLiteral("secret") << QStringLiteral("\nsecret");
        // U+00E9 precomposed vs e + U+0301: no Unicode normalisation.
        QTest::newRow("normalisation") << QStringLiteral("caf\u00e9") << QStringLiteral("cafe\u0301");
    }
    void passwordBytesAreUsedAsTyped()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Both calls use the same username and so the same salt, which leaves the password as the
        // only cause of a difference.
        const auto ma = KeyDerivation::passwordMaster(QStringLiteral("bob"), a, kTestRounds);
        const auto mb = KeyDerivation::passwordMaster(QStringLiteral("bob"), b, kTestRounds);
        QVERIFY(ma && mb);
        QVERIFY(!(ma.value() == mb.value()));
    }

    void salts_data()
    {
        // The same text is used once as a username and once as an SSO id, to show that the two
        // salts treat it differently.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("passwordSalt");
        QTest::addColumn<QByteArray>("ssoSalt");
        QTest::newRow("plain") << QStringLiteral("bob") << QByteArray("ruduradov:q7:bob")
                               << QByteArray("ruduradov:q7:vuz:bob");
        // The username salt drops the space and the line break and lowers the B; the SSO salt
        // keeps " Bob\n" as it is.
        QTest::newRow("padded capitals") << QStringLiteral(" Bob\n") << QByteArray("ruduradov:q7:bob")
                                         << QByteArray("ruduradov:q7:vuz: Bob\n");
        // Lower-casing covers letters outside ASCII and comes before the UTF-8 encoding: U+00CB
        // becomes U+00EB, bytes c3 ab. The SSO salt keeps the capital, bytes c3 8b.
        QTest::newRow("non-ascii") << QStringLiteral("Zo\u00cb") << QByteArray("ruduradov:q7:zo\xc3\xab")
                                   << QByteArray("ruduradov:q7:vuz:Zo\xc3\x8b");
    }
    void salts()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, passwordSalt);
        QFETCH(QByteArray, ssoSalt);
        QCOMPARE(KeyDerivation::passwordSalt(input), passwordSalt);
        QCOMPARE(KeyDerivation::ssoSalt(input), ssoSalt);
    }

    void ssoGolden()
    {
        // The SSO path returns a single key, with no authentication key beside it.
        const auto encKey
            = KeyDerivation::ssoKeys(QStringLiteral("User-42"), QStringLiteral("pass phrase"), kTestRounds);
        QVERIFY(encKey);
        // tst_backgroundderivation.cpp expects this same string for the same inputs, so the two
        // have to change together.
        QCOMPARE(b64(encKey.value().view()), QStringLiteral("dZfZInANuOquv+snTYS+Cz/YQwpAnmAa2LJ69T1szmA="));
        // The id is used unchanged: another letter case gives another key.
        const auto lower
            = KeyDerivation::ssoKeys(QStringLiteral("user-42"), QStringLiteral("pass phrase"), kTestRounds);
        QVERIFY(lower);
        QVERIFY(!(lower.value() == encKey.value()));
    }

    void badRoundCounts_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::newRow("zero") << 0;
        // Converted to unsigned, -1 would be 4294967295 rounds and the next row 2147483648, so the
        // sign has to be checked before any such conversion.
        QTest::newRow("negative") << -1;
        QTest::newRow("int min") << std::numeric_limits<int>::min();
    }
    void badRoundCounts()
    {
        QFETCH(int, rounds);
        const auto master = KeyDerivation::passwordMaster(QStringLiteral("a"), QStringLiteral("b"), rounds);
        QVERIFY(!master);
        QCOMPARE(master.error(), CryptoError::pbkdf2Failed);
        // The password path and the SSO path must refuse the same counts with the same error.
        const auto sso = KeyDerivation::ssoKeys(QStringLiteral("a"), QStringLiteral("b"), rounds);
        QVERIFY(!sso);
        QCOMPARE(sso.error(), CryptoError::pbkdf2Failed);
    }

    void emptyPasswordDerives()
    {
        // An empty password, even a null QString, is valid input and not an error. Two rounds are
        // enough, since only success is checked and no golden value is compared.
        const auto master = KeyDerivation::passwordMaster(QStringLiteral("a"), QString(), 2);
        QVERIFY(master);
    }
};

QTEST_GUILESS_MAIN(TestKeyDerivation)
#include "tst_keyderivation.moc"
