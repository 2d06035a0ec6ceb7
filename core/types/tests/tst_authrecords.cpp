// SPDX-License-Identifier: MIT
// The sign-in records: what a mode answer and a delivered session must hold to be read.
#include "core/types/authrecords.h"

#include <QtTest>

using namespace qvn;

// Checks how two sign-in answers are decoded from JSON: which bodies are refused, and what an
// accepted body holds. Both tests pair a table of bodies with a function that decodes one row at a
// time, where a JsonDecodeError counts as the refusal. The reads column gives the outcome a row
// must have, so the try branch and the catch branch both check it.
class TestAuthRecords : public QObject
{
    Q_OBJECT
private slots:
    void authMode_data()
    {
        // The bodies are wrapped in QByteArray to match this column: QTest stores a bare literal
        // as a QString, which is a different column type.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("hasSources");
        QTest::newRow("only auth_mode") << QByteArray("{\"auth_mode\":\"password\"}") << true << false;
        QTest::newRow("portal sources stay a decoded record") << QByteArray(
            "{\"auth_mode\":\"x\",\"sources\":[\"proxy-headers\"],\"directBaseUrl\":\"http://h/\"}")
                                                              << true << true;
        // Sources alone are not enough, since auth_mode is the key that must be there.
        QTest::newRow("no auth_mode") << QByteArray("{\"sources\":[\"password\"]}") << false << false;
    }
    void authMode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QFETCH(bool, hasSources);
        try {
            const auto mode = decodeJsonBytes<AuthModeDTO>(json);
            QVERIFY(reads);
            QCOMPARE(mode.sources.has_value(), hasSources);
            // Holds even for the row whose only source is proxy-headers: decoding that list does
            // not set the flag, while portalOnlyRecord() below does.
            QVERIFY(!mode.portalOnly);
        } catch (const JsonDecodeError &) {
            QVERIFY(!reads);
        }
        QVERIFY(AuthModeDTO::portalOnlyRecord().portalOnly);
        QCOMPARE(AuthModeDTO::portalOnlyRecord().sessionUrl, std::optional<QString>("/auth/session"));
    }

    void session_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("snake case") << QByteArray("{\"token\":\"t\",\"user_id\":\"u\",\"username\":\"n\","
                                                  "\"has_account_key\":true,\"e2e\":\"password\"}")
                                    << true;
        QTest::newRow("camel case, unknown keys") << QByteArray(
            "{\"token\":\"t\",\"userId\":\"u\",\"username\":\"n\",\"hasAccountKey\":true,\"e2e\":"
            "\"password\",\"x\":1}") << true;
        // Leaving out e2e must refuse the whole session instead of filling in a default;
        // has_account_key in the next row follows the same rule.
        QTest::newRow("no e2e") << QByteArray(
            "{\"token\":\"t\",\"user_id\":\"u\",\"username\":\"n\",\"has_account_key\":true}")
                                << false;
        QTest::newRow("no has_account_key")
            << QByteArray("{\"token\":\"t\",\"user_id\":\"u\",\"username\":\"n\",\"e2e\":\"password\"}")
            << false;
    }
    void session()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        try {
            const auto session = decodeJsonBytes<SSOSessionDTO>(json);
            QVERIFY(reads);
            QCOMPARE(session.userId, QStringLiteral("u"));
            QVERIFY(session.hasAccountKey);
        } catch (const JsonDecodeError &) {
            QVERIFY(!reads);
        }
    }
};

QTEST_GUILESS_MAIN(TestAuthRecords)
#include "tst_authrecords.moc"
