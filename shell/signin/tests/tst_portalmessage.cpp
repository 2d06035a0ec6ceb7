// SPDX-License-Identifier: MIT
// The portal page's messages: what they mean, which posting documents may send them, and the
// receiver's one session per showing.
#include "shell/signin/portalmessage.h"
#include "shell/signin/ssologincoordinator.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// Follows a portal message through three stages: decoding the JSON body, checking the sender's
// origin and frame, and the coordinator that turns accepted messages into signals. The tables test
// the first two stages apart, and the last test sends a whole sequence through one coordinator,
// where earlier messages affect what later ones may do. The constants describe one API address as
// a base, as a page below it and as a bare origin, because the sender check tells these apart.
const QUrl kBase(QStringLiteral("http://127.0.0.1:8787"));
const QUrl kPage(QStringLiteral("http://127.0.0.1:8787/auth/return?code=abc"));
const QString kOrigin(QStringLiteral("http://127.0.0.1:8787"));

// The two raw strings join into one object. It is a complete session, so wherever it is refused,
// the sender or the coordinator's state is the cause and not the body.
const char kSnakeSession[] = R"({"token":"t1","user_id":"u-ada","username":"ada","display_name":"Ada",)"
                             R"("has_account_key":true,"e2e":"password","onboarded":true})";

} // namespace

class TestPortalMessage : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<PortalMessage::Kind>("kind");
        // Text for the user, filled only for a Failure; the Session and Dropped rows expect it
        // empty.
        QTest::addColumn<QString>("detail");
        using K = PortalMessage::Kind;
        QTest::newRow("snake_case session") << QByteArray(kSnakeSession) << K::Session << QString();
        QTest::newRow("camelCase session, unknown keys ignored") << QByteArray(
            R"({"token":"t","userId":"u","username":"n","hasAccountKey":false,"e2e":"passphrase","x":1})")
                                                                 << K::Session << QString();
        // An object that lacks a required field is a Failure, not Dropped: the page did answer,
        // but without a usable session. With no detail of its own it gets the fixed text.
        QTest::newRow("no e2e") << QByteArray(
            R"({"token":"t","user_id":"u","username":"n","has_account_key":true})")
                                << K::Failure << "Sign-in failed";
        // The page's own detail wins over the fixed text, even though the object otherwise looks
        // like a session.
        QTest::newRow("no has_account_key, page's detail") << QByteArray(
            R"({"token":"t","user_id":"u","username":"n","e2e":"password","detail":"Account locked"})")
                                                           << K::Failure << "Account locked";
        QTest::newRow("detail that is no text")
            << QByteArray(R"({"detail":42})") << K::Failure << "Sign-in failed";
        // The JSON escape \n is a real line break after decoding, so the detail is only whitespace
        // and counts as missing.
        QTest::newRow("blank detail") << QByteArray(R"({"detail":" \n"})") << K::Failure << "Sign-in failed";
        // The number 7 is not converted to the text "7"; a wrong type counts like a missing field.
        QTest::newRow("token of the wrong type") << QByteArray(
            R"({"token":7,"user_id":"u","username":"n","has_account_key":true,"e2e":"password"})")
                                                 << K::Failure << "Sign-in failed";
        // From here on the body is no JSON object at all. Such messages are dropped without a
        // failure, so stray posts show the user nothing.
        QTest::newRow("plain string") << QByteArray(R"("hello")") << K::Dropped << QString();
        QTest::newRow("array") << QByteArray(R"([{"token":"t"}])") << K::Dropped << QString();
        QTest::newRow("not JSON") << QByteArray("{token:") << K::Dropped << QString();
        QTest::newRow("empty") << QByteArray() << K::Dropped << QString();
    }
    void decode()
    {
        QFETCH(QByteArray, body);
        QFETCH(PortalMessage::Kind, kind);
        QFETCH(QString, detail);
        const PortalMessage message = PortalMessage::decode(body);
        QCOMPARE(message.kind, kind);
        QCOMPARE(message.detail, detail);
    }

    void sessionFields()
    {
        const PortalMessage message = PortalMessage::decode(kSnakeSession);
        QCOMPARE(message.session.token, "t1");
        QCOMPARE(message.session.userId, "u-ada");
        QCOMPARE(message.session.displayName, "Ada");
        QVERIFY(message.session.hasAccountKey);
        // Compared with true rather than just tested, so that an optional holding false could not
        // pass for a value that is set.
        QCOMPARE(message.session.onboarded, true);
    }

    void sender_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("top frame, API origin") << kBase << kOrigin << true << true;
        QTest::newRow("https API") << QUrl("https://api.example") << "https://api.example" << true << true;
        // The right origin is not enough: a framed page is refused even when it comes from the API
        // itself.
        QTest::newRow("inner frame, API origin") << kBase << kOrigin << false << false;
        // Same host, but port 9000 instead of 8787: the port is part of the origin.
        QTest::newRow("top frame, provider's port") << kBase << "http://127.0.0.1:9000" << true << false;
        QTest::newRow("top frame, other scheme")
            << QUrl("https://api.example") << "http://api.example" << true << false;
        // The allowed origin is a prefix of this one, so comparing beginnings would let it in.
        QTest::newRow("top frame, look-alike host")
            << QUrl("https://api.example") << "https://api.example.evil" << true << false;
        QTest::newRow("a page's address, not its origin") << kBase << kPage.toString() << true << false;
        // Scheme and empty host put together would give exactly this origin, so a base without a
        // host must be refused before any comparison.
        QTest::newRow("base without host") << QUrl("file:///tmp") << "file://" << true << false;
        // Browsers send the word null for documents without an origin of their own, such as
        // sandboxed frames.
        QTest::newRow("opaque origin") << kBase << "null" << true << false;
        QTest::newRow("no origin") << kBase << QString() << true << false;
    }
    void sender()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, origin);
        QFETCH(bool, mainFrame);
        QFETCH(bool, accepted);
        QCOMPARE(PortalMessage::acceptsSender(base, origin, mainFrame), accepted);
        // A refused sender's message means nothing, whatever it holds.
        const PortalMessage message = PortalMessage::read(base, kSnakeSession, origin, mainFrame);
        // The body is a valid session in every row, so the kind depends on the sender alone. This
        // also ties read() to the same rule as acceptsSender().
        QCOMPARE(message.kind == PortalMessage::Kind::Session, accepted);
    }

    void pageURL_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("page");
        QTest::newRow("bare host") << kBase << "http://127.0.0.1:8787/auth/session?client=ios";
        QTest::newRow("trailing slash")
            << QUrl("https://a.example/") << "https://a.example/auth/session?client=ios";
        // The path /qvn/ stays in front and its slash is not doubled, while x=1 gives way to the
        // page's own query.
        QTest::newRow("base path kept, query replaced")
            << QUrl("https://a.example/qvn/?x=1") << "https://a.example/qvn/auth/session?client=ios";
    }
    void pageURL()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, page);
        QCOMPARE(portalPageURL(base).toString(), page);
    }

    void receiverDeliversOneSessionAfterFailures()
    {
        SSOLoginCoordinator coordinator;
        // Set before the first message: accepted senders are judged against this page's origin,
        // here the same as kOrigin.
        coordinator.setPageUrl(QUrl("http://127.0.0.1:8787/auth/session?client=ios"));
        QSignalSpy delivered(&coordinator, &SSOLoginCoordinator::sessionDelivered);
        QSignalSpy failed(&coordinator, &SSOLoginCoordinator::failed);
        // Three messages from the right sender give two failures: the first with its own text, the
        // second lacking a token and so with the fixed one, the third dropped as a plain string.
        coordinator.receive(R"({"detail":"Try later"})", kOrigin, true);
        coordinator.receive(R"({"user_id":"u"})", kOrigin, true);
        coordinator.receive(R"("just text")", kOrigin, true);
        // A forged session from a framed page and one from the provider's page: no outcome.
        coordinator.receive(
            R"({"token":"forged","user_id":"m","username":"m","has_account_key":false,"e2e":"password"})",
            kOrigin, false);
        coordinator.receive(
            R"({"token":"forged","user_id":"m","username":"m","has_account_key":false,"e2e":"password"})",
            QStringLiteral("http://127.0.0.1:9000"), true);
        // Failures do not end the showing: the coordinator still takes the session that follows.
        QCOMPARE(delivered.size(), 0);
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.at(0).at(0).toString(), "Try later");
        QCOMPARE(failed.at(1).at(0).toString(), "Sign-in failed");
        coordinator.receive(kSnakeSession, kOrigin, true);
        // The first session closes the showing. This second one neither signals nor replaces the
        // stored t1, and the late failure after it is not reported either.
        coordinator.receive(
            R"({"token":"t2","user_id":"u2","username":"b","has_account_key":true,"e2e":"password"})",
            kOrigin, true);
        coordinator.receive(R"({"detail":"late"})", kOrigin, true);
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(failed.size(), 2);
        QVERIFY(coordinator.done());
        const auto session = coordinator.takeSession();
        QVERIFY(session);
        QCOMPARE(session->token, "t1");
        // Taking the session empties the coordinator, so a second caller cannot adopt it again.
        QVERIFY(!coordinator.takeSession());
    }
};

QTEST_GUILESS_MAIN(TestPortalMessage)
#include "tst_portalmessage.moc"
