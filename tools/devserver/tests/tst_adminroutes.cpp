// SPDX-License-Identifier: MIT
// What the dev server lets in, over raw loopback sockets so every header is the test's own: the
// admin routes only with the run's secret, only requests addressed to 127.0.0.1 or localhost and
// its port, JSON bodies only as JSON, and session tokens that end at sign-out (whichever header
// carried them) and after their lifetime.
#include "tools/devserver/devserverthread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtTest>

using namespace qvn::dev;

namespace {

struct Answer
{
    // The `return {}` of send() leaves this at 0, so a failed connection or a timeout shows up as
    // a status mismatch in the test.
    int status = 0; ///< 0: no HTTP answer
    QByteArray body;
};

/// One HTTP/1.1 request on a fresh connection, exactly these header lines (each "Name: value").
Answer send(quint16 port, const QByteArray &method, const QByteArray &path, const QByteArrayList &headers,
    const QByteArray &body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Each wait has its own five seconds; there is no limit on the whole exchange.
    if (!socket.waitForConnected(5000))
        return {};
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\n";
    for (const QByteArray &header : headers)
        request += header + "\r\n";
    // Always added here, even for an empty body, so callers must not pass a Content-Length of
    // their own.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray received;
    // The buffer is examined again after every read, because head and body may arrive in pieces.
    // The end is found by length, not by waiting for the server to close the connection.
    for (;;) {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            // Lower case, because header names may come in any capitals.
            const QByteArray head = received.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // "content-length:" has 15 characters. After "http/1.1 200 ok" and its line break the
            // header starts at 17, so the value starts at 32; with " 12" the line ends at 35, and
            // 35 - 17 - 15 = 3 characters are read and trimmed to 12. Without the header the body
            // counts as empty.
            const qsizetype length
                = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            // The 4 is the blank line's "\r\n\r\n". In "HTTP/1.1 200 OK" the status starts after 9
            // characters and is 3 long.
            if (received.size() >= headEnd + 4 + length)
                return { received.mid(9, 3).toInt(), received.mid(headEnd + 4, length) };
        }
        if (!socket.waitForReadyRead(5000))
            return {};
        received += socket.readAll();
    }
}

} // namespace

class TestAdminRoutes : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every row of every test, so each starts with a new server, and no state, token
    // or count carries over.
    void init() { m_server.emplace(); }
    void cleanup() { m_server.reset(); }

    void adminRoutesNeedTheSecret_data()
    {
        QTest::addColumn<QByteArray>("secret"); // empty: no header
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QByteArray() << 403;
        QTest::newRow("wrong, same length") << QByteArray(32, 'a') << 403;
        QTest::newRow("the secret cut short") << QByteArray("cut") << 403;
        QTest::newRow("the secret") << QByteArray("the secret") << 200;
    }
    void adminRoutesNeedTheSecret()
    {
        QFETCH(QByteArray, secret);
        QFETCH(int, status);
        if (secret == "the secret")
            secret = m_server->adminSecret();
        else if (secret == "cut")
            secret = m_server->adminSecret().left(31);
        // Only the secret differs between rows; the Host header is right in all of them, so a 403
        // comes from the secret alone.
        QByteArrayList headers { host() };
        if (!secret.isEmpty())
            headers << QByteArray(kAdminSecretHeader) + ": " + secret;
        QCOMPARE(send(port(), "GET", "/__dev/counts", headers).status, status);
        QCOMPARE(send(port(), "POST", "/__dev/reset", headers).status, status);
    }

    // A request is counted once the server has handled it, so a test that sees the count also
    // sees what the request changed: the counts an answer reports leave out the asking request.
    void aRequestCountsOnceHandled()
    {
        const QByteArrayList headers { host(),
            QByteArray(kAdminSecretHeader) + ": " + m_server->adminSecret() };
        const auto countsBefore = [&] {
            const Answer answer = send(port(), "GET", "/__dev/counts", headers);
            return QJsonDocument::fromJson(answer.body).object().value("/__dev/counts").toInt();
        };
        // The first answer leaves out its own request, giving 0; the second sees the first, giving
        // 1. Read directly afterwards, without a further request, the count is 2.
        QCOMPARE(countsBefore(), 0);
        QCOMPARE(countsBefore(), 1);
        QCOMPARE(m_server->server().requests(QStringLiteral("/__dev/counts")), 2);
    }

    void onlyRequestsAddressedHere_data()
    {
        // A placeholder because the port is not known until init() has started the server. Rows
        // without it go out as written.
        QTest::addColumn<QByteArray>("hostHeader"); // "%1": the server's port
        QTest::addColumn<int>("status");
        QTest::newRow("another name") << QByteArray("Host: evil.example:%1") << 421;
        QTest::newRow("another name, no port") << QByteArray("Host: evil.example") << 421;
        QTest::newRow("loopback, another port") << QByteArray("Host: 127.0.0.1:1") << 421;
        QTest::newRow("loopback, no port") << QByteArray("Host: 127.0.0.1") << 421;
        QTest::newRow("no Host") << QByteArray() << 421;
        QTest::newRow("127.0.0.1") << QByteArray("Host: 127.0.0.1:%1") << 200;
        QTest::newRow("localhost") << QByteArray("Host: LocalHost:%1") << 200;
    }
    void onlyRequestsAddressedHere()
    {
        QFETCH(QByteArray, hostHeader);
        QFETCH(int, status);
        QByteArrayList headers { hostHeader.replace("%1", QByteArray::number(port())) };
        // The "no Host" row yields an empty entry, which send() would write as a blank line and so
        // end the head too early.
        headers.removeAll(QByteArray());
        QCOMPARE(send(port(), "GET", "/api/health", headers).status, status);
        // The admin secret does not open the door either.
        headers << QByteArray(kAdminSecretHeader) + ": " + m_server->adminSecret();
        // The status expected is the same as without the secret: a wrong Host gives 421, not 403
        // or 200.
        QCOMPARE(send(port(), "GET", "/__dev/counts", headers).status, status);
    }

    // A page may post text or a form to 127.0.0.1 without asking first: such a body is never
    // read as JSON, so the switch stays as it was.
    void jsonBodiesOnlyAsJson_data()
    {
        QTest::addColumn<QByteArray>("contentType"); // empty: no header
        QTest::addColumn<int>("status");
        QTest::newRow("text/plain") << QByteArray("text/plain") << 415;
        QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded") << 415;
        QTest::newRow("multipart") << QByteArray("multipart/form-data; boundary=x") << 415;
        QTest::newRow("none") << QByteArray() << 415;
        QTest::newRow("json in its name only") << QByteArray("text/json-ish") << 415;
        QTest::newRow("json") << QByteArray("application/json") << 200;
        QTest::newRow("json, charset, capitals") << QByteArray("Application/JSON; charset=utf-8") << 200;
    }
    void jsonBodiesOnlyAsJson()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QByteArrayList headers { host(), QByteArray(kAdminSecretHeader) + ": " + m_server->adminSecret() };
        if (!contentType.isEmpty())
            headers << "Content-Type: " + contentType;
        QCOMPARE(send(port(), "POST", "/__dev/auth-mode", headers, R"({"mode":"both"})").status, status);
        // Taken only after send() has returned. The handler may need the same mutex, and holding
        // it during the request could leave both sides waiting.
        QMutexLocker lock(&state().mutex);
        // A new server starts with `password`, so finding that mode shows that the refused body
        // changed nothing.
        QCOMPARE(state().authMode, status == 200 ? DevAuthMode::both : DevAuthMode::password);
    }

    void signOutEndsTheToken_data()
    {
        QTest::addColumn<QByteArray>("signOutHeader"); // "%1": the token
        QTest::newRow("X-QVN-Token") << QByteArray("X-QVN-Token: %1");
        QTest::newRow("Bearer") << QByteArray("Authorization: Bearer %1");
    }
    void signOutEndsTheToken()
    {
        QFETCH(QByteArray, signOutHeader);
        const QByteArray token = issue();
        const QByteArrayList asBearer { host(), "Authorization: Bearer " + token };
        const QByteArrayList asToken { host(), "X-QVN-Token: " + token };
        // Shows that the token works beforehand; otherwise the 401 answers below would prove
        // nothing.
        QCOMPARE(send(port(), "GET", "/api/me", asBearer).status, 200);
        QCOMPARE(
            send(port(), "POST", "/api/auth/logout", { host(), signOutHeader.replace("%1", token) }).status,
            200);
        // Tried under both headers whichever one signed out, since it is the token that must end
        // and not one way of sending it.
        QCOMPARE(send(port(), "GET", "/api/me", asBearer).status, 401);
        QCOMPARE(send(port(), "GET", "/api/me", asToken).status, 401);
    }

    void tokensRunOut_data()
    {
        QTest::addColumn<qint64>("ageSecs");
        QTest::addColumn<int>("status");
        const qint64 lifetime = DevState::kTokenLifetimeSecs;
        // The qint64 casts are needed: the type streamed into a row must match its column's type.
        QTest::newRow("new") << qint64(0) << 200;
        QTest::newRow("a second before the end") << lifetime - 1 << 200;
        // The lifetime excludes its last instant: an age of lifetime - 1 seconds still passes, an
        // age of exactly the lifetime does not.
        QTest::newRow("at the end") << lifetime << 401;
        // Holds only while the lifetime is no longer than 24 hours, or 86,400 seconds.
        QTest::newRow("a day on") << qint64(24 * 3600) << 401;
    }
    void tokensRunOut()
    {
        QFETCH(qint64, ageSecs);
        QFETCH(int, status);
        const QDateTime issued = QDateTime::currentDateTimeUtc();
        {
            QMutexLocker lock(&state().mutex);
            // The clock is fixed before the token is issued, so its age is exactly `ageSecs` and
            // not a little more from the time the test takes.
            state().fixedSessionNow = issued;
        }
        // Outside the locked blocks on purpose: issue() takes the same mutex, and calling it with
        // the lock held would deadlock.
        const QByteArray token = issue();
        {
            QMutexLocker lock(&state().mutex);
            state().fixedSessionNow = issued.addSecs(ageSecs);
        }
        QCOMPARE(send(port(), "GET", "/api/me", { host(), "Authorization: Bearer " + token }).status, status);
    }

    // Twenty friends for Ada's lists, the last two named only by their usernames.
    void aCrowdOfFriends()
    {
        const QByteArrayList headers { host(),
            QByteArray(kAdminSecretHeader) + ": " + m_server->adminSecret(),
            "Content-Type: application/json" };
        const Answer made = send(port(), "POST", "/__dev/friends", headers, R"({"user":"u-ada","count":20})");
        QCOMPARE(made.status, 200);
        QCOMPARE(QJsonDocument::fromJson(made.body).object().value("friends").toArray().size(), 20);
        // Again: nobody twice.
        QCOMPARE(
            send(port(), "POST", "/__dev/friends", headers, R"({"user":"u-ada","count":20})").status, 200);
        QCOMPARE(
            send(port(), "POST", "/__dev/friends", headers, R"({"user":"u-nobody","count":2})").status, 404);
        QMutexLocker lock(&state().mutex);
        // Two friends from the start plus the twenty made here, counted once although they were
        // asked for twice.
        QCOMPARE(state().friends.value("u-ada").size(), 2 + 20);
        // The friendship must be there from the other side as well.
        QVERIFY(state().friends.value("u-friend-07").contains("u-ada"));
        QCOMPARE(state().users.value("u-friend-19").displayName, QString());
        QCOMPARE(state().users.value("u-friend-20").displayName, QStringLiteral("   "));
        QCOMPARE(state().users.value("u-friend-01").username, QStringLiteral("friend01"));
    }

private:
    // The server thread uses this state too, so callers lock its mutex before touching it.
    DevState &state() { return m_server->server().state(); }
    quint16 port() const { return m_server->port(); }
    // Built anew on each call because the port belongs to the current server.
    QByteArray host() const { return "Host: 127.0.0.1:" + QByteArray::number(port()); }
    QByteArray issue()
    {
        QMutexLocker lock(&state().mutex);
        return state().issueToken(QStringLiteral("u-ada")).toLatin1();
    }

    // Empty outside init() and cleanup(), and so in the _data functions as well.
    std::optional<DevServerThread> m_server;
};

QTEST_GUILESS_MAIN(TestAdminRoutes)
#include "tst_adminroutes.moc"
