// SPDX-License-Identifier: MIT
// The API client against the dev server over loopback sockets.
#include "core/apiclient.h"
#include "core/notificationcenter.h"
#include "core/types/invitecode.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devserverthread.h"

#include <QTcpServer>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

/// A direct route that is always "reachable" at a fixed URL and records the failover.
class StubDirectRoute : public DirectRoute
{
public:
    explicit StubDirectRoute(QUrl url)
        : m_url(std::move(url))
    {
    }
    // Once the route is marked, this answers nullopt, which sends the client back to its
    // configured base URL. makeURLUsesDirectRouteAndRefusesBadURLs checks exactly that switch.
    std::optional<QUrl> usableBaseURL() const override
    {
        return m_reachable ? std::optional(m_url) : std::nullopt;
    }
    // One-way: nothing here sets m_reachable back to true, so a test that needs a live route again
    // needs a new stub. Repeated calls still count in marks, which lets failoverOnce tell one
    // failover from several.
    void markUnreachable() override
    {
        m_reachable = false;
        ++marks;
    }
    int marks = 0;

private:
    QUrl m_url;
    bool m_reachable = true;
};

/// A loopback port nobody listens on.
quint16 closedPort()
{
    // Port 0 makes the system pick a free port. The number is read while probe still listens; its
    // destructor then closes the socket, so a connection to the returned port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

// An empty user or password leaves that gateway field at its AppConfig default instead of storing
// an empty string. headerRule relies on this when it passes "" for its rows without a gateway.
AppConfig configFor(const QUrl &base, const QString &user = {}, const QString &password = {})
{
    AppConfig config;
    config.baseURL = base;
    if (!user.isEmpty())
        config.gatewayUser = user;
    if (!password.isEmpty())
        config.gatewayPassword = password;
    return config;
}

/// Signs in as a demo user with the key the app derives from the demo password: through
/// PasswordSignIn the first time, then with the key kept from it (the full round count costs
/// a noticeable part of a second per derivation).
RegisterResponse signInAs(APIClient &client, const QString &username)
{
    // The cache outlives the server that init() replaces for each test. A kept key still works on
    // the new server, because it derives only from the username, the demo password and the round
    // count, not from server state.
    static QHash<QString, QString> keys;
    if (const auto kept = keys.constFind(username); kept != keys.cend())
        return waitForTask(client.login(username, *kept, QStringLiteral("cHVi")));
    const QString password = QString::fromLatin1(DevState::kDemoPassword);
    // A failed sign-in throws out of waitForTask before the insert below, so only a key whose
    // sign-in succeeded is ever kept.
    auto signedIn = waitForTask(
        PasswordSignIn::signIn(client, username, password, KeyDerivation::kRounds, QStringLiteral("cHVi")));
    // The sign-in's result is used here only for its answer, so the key is derived once more with
    // the same inputs. The first sign-in of a user therefore pays for two derivations, and later
    // ones for none.
    const auto master = KeyDerivation::passwordMaster(username, password, KeyDerivation::kRounds);
    keys.insert(username, KeyDerivation::Keys::fromMaster(master.value())->authKeyB64);
    return signedIn.answer;
}

/// Runs `task` to its end on the event loop, keeping its failure; `*done` tells when.
template <typename T> QCoro::Task<void> settle(QCoro::Task<T> task, std::exception_ptr *failure, bool *done)
{
    // The failure is stored rather than thrown, so the test can rethrow it when it is ready to
    // inspect it. After the end, a null failure means success. Both pointers are written from the
    // coroutine, so the variables they point to must outlive it.
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
}

// Waits for the task and returns a copy of the expected exception, so the caller can check it
// after the handler has ended. The task's own value is dropped, as reaching it means the test
// failed.
template <typename Failure, typename T> Failure expectFailure(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const Failure &failure) {
        return failure;
    } catch (const std::exception &other) {
        // The text is logged before the rethrow, so that the test output shows which other failure
        // arrived instead of the expected one.
        qWarning() << "unexpected failure:" << other.what();
        throw;
    }
    // This stands outside the try block; inside it, the handler for std::exception would catch it
    // and log it as an unexpected failure of the call.
    throw std::runtime_error("the call succeeded, a failure was expected");
}

} // namespace

// Qt Test pairs each function with the one of the same name plus _data and runs init() and
// cleanup() around every row. Rows thus start with a new server and keychain; what they still
// share is the key cache in signInAs and the NotificationCenter instance.
class TestAPIClient : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A new server per row drops the faults, tokens, groups and friendships that an earlier
        // row left behind. Tests count on its starting data, such as ada's two friends and one
        // group.
        m_server.emplace();
        // The same store is handed to the app code and kept here, so a test can look at what a
        // sign-in wrote. Replacing it keeps tokens of earlier rows out of the next one.
        m_keychain = std::make_shared<MemoryKeychainStore>();
        setKeychainStore(m_keychain);
    }
    // Clients are locals of the test functions, so they are already gone when the server is taken
    // down here.
    void cleanup() { m_server.reset(); }

    void headerRule_data()
    {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<QString>("qvnToken");
        // Basic authentication joins user and password with a colon and encodes them in Base64.
        // The pair must match the values headerRule() gives to configFor, or the gateway rows
        // fail.
        const QString basic = "Basic " + QByteArray("gw:secret").toBase64();
        QTest::newRow("none") << false << false << QString() << QString();
        QTest::newRow("gateway") << true << false << basic << QString();
        QTest::newRow("token") << false << true << "Bearer tok123"
                               << "tok123";
        // A request has one Authorization value, and the gateway's Basic takes it when both are
        // set. The token row above shows the other case, where the token travels in both headers.
        QTest::newRow("both: Basic stays, token only in X-QVN-Token") << true << true << basic << "tok123";
    }
    void headerRule()
    {
        QFETCH(bool, gateway);
        QFETCH(bool, token);
        QFETCH(QString, authorization);
        QFETCH(QString, qvnToken);
        APIClient client(configFor(m_server->baseURL(), gateway ? "gw" : "", gateway ? "secret" : ""));
        m_server->grantAdmin(client);
        if (token)
            client.setToken(QStringLiteral("tok123"));
        // The echo reports the headers as the server received them, with lower-case names, so the
        // checks below see what was really sent rather than what the client meant to send.
        const auto echo = waitForTask(client.getJSON<QJsonObject>(QStringLiteral("/__dev/echo")));
        const QJsonObject headers = echo.value("headers").toObject();
        // A header that was not sent reads as an empty string here, which is what the empty cells
        // of the table stand for. noCredentialsToOtherOrigins uses contains() where absence itself
        // matters.
        QCOMPARE(headers.value("authorization").toString(), authorization);
        QCOMPARE(headers.value("x-qvn-token").toString(), qvnToken);
        QCOMPARE(headers.value("accept").toString(), QStringLiteral("application/json"));
    }

    void noCredentialsToOtherOrigins()
    {
        APIClient client(configFor(m_server->baseURL(), "gw", "secret"));
        client.setToken(QStringLiteral("tok123"));
        client.setExtraHeader("X-Extra", "1");
        // Same server, but "localhost" is another origin than the configured "127.0.0.1"; the
        // echo's admin secret is given by hand, as this origin gets none of the client's.
        const QString elsewhere = QStringLiteral("http://localhost:%1/__dev/echo").arg(m_server->port());
        const auto echo = waitForTask(client.rawRequest(
            "GET", elsewhere, std::nullopt, { { kAdminSecretHeader, m_server->adminSecret() } }));
        // The status is checked first because an error body would hold no headers object, and the
        // three checks for absent headers below would then pass without proving anything.
        QCOMPARE(echo.status, 200);
        const QJsonObject headers = parseJsonBytes(echo.body).toObject().value("headers").toObject();
        QVERIFY(!headers.contains("authorization"));
        QVERIFY(!headers.contains("x-qvn-token"));
        QVERIFY(!headers.contains("x-extra"));
    }

    void makeURL_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query"); // key, value, key, value…
        QTest::addColumn<QString>("url");
        // The path is appended to the base's own /v1. Resolving "/api/me" as a relative reference
        // would replace the whole path and lose that prefix.
        QTest::newRow("leading slash") << "/api/me" << QStringList {} << "https://api.example/v1/api/me";
        QTest::newRow("slash added") << "api/me" << QStringList {} << "https://api.example/v1/api/me";
        QTest::newRow("absolute kept")
            << "https://cdn.example/x.jpg" << QStringList {} << "https://cdn.example/x.jpg";
        // The items reach makeURL in a QMap, which iterates by key, so q, lon, lat comes out as
        // lat, lon, q whatever order the row lists them in.
        QTest::newRow("query sorted")
            << "/api/search" << QStringList { "q", "mensa", "lon", "8.5", "lat", "47.4" }
            << "https://api.example/v1/api/search?lat=47.4&lon=8.5&q=mensa";
        // The plus must become %2B, since many servers read a bare plus in a query as a space. A
        // raw ampersand would start a new item, and é is sent as its two UTF-8 bytes, C3 and A9.
        QTest::newRow("query encoded") << "/api/search" << QStringList { "q", "a+b c&d=é" }
                                       << "https://api.example/v1/api/search?q=a%2Bb%20c%26d%3D%C3%A9";
        // A query already in the path is kept, and the new items follow after an ampersand instead
        // of a second question mark.
        QTest::newRow("after existing query")
            << "/api/x?page=2" << QStringList { "q", "1" } << "https://api.example/v1/api/x?page=2&q=1";
    }
    void makeURL()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QString, url);
        APIClient client(configFor(QUrl("https://api.example/v1")));
        QMap<QString, QString> items;
        // Takes the flat list in pairs: with q, mensa, lon, 8.5 the index goes 0, 2 and gives
        // q=mensa and lon=8.5. An empty list never enters the loop.
        for (qsizetype i = 0; i + 1 < query.size(); i += 2)
            items.insert(query[i], query[i + 1]);
        // FullyEncoded matters for the comparison: QUrl's default text form decodes some escapes
        // for reading, and é would then not show as %C3%A9.
        QCOMPARE(client.makeURL(path, items).toString(QUrl::FullyEncoded), url);
    }

    void makeURLUsesDirectRouteAndRefusesBadURLs()
    {
        APIClient client(configFor(QUrl("https://api.example")));
        auto direct = std::make_shared<StubDirectRoute>(QUrl("http://10.1.2.3:8080"));
        client.setHooks({ direct, {}, {}, {} });
        QCOMPARE(client.makeURL("/api/me").toString(), QStringLiteral("http://10.1.2.3:8080/api/me"));
        // The client is not told of the change. The second makeURL call gives the configured base
        // because the route is asked again for each URL.
        direct->markUnreachable();
        QCOMPARE(client.makeURL("/api/me").toString(), QStringLiteral("https://api.example/api/me"));
        QVERIFY_THROWS_EXCEPTION(QVNAPIError, (void)client.makeURL("http://"));
        // The slash has to be escaped so that an id stays one path segment, and ? and # so that
        // they do not start a query or fragment. Dots need no escape once the slashes around them
        // are gone.
        QCOMPARE(APIClient::pathSegment("a/../b?c#d"), QStringLiteral("a%2F..%2Fb%3Fc%23d"));
    }

    void portalInterception_data()
    {
        QTest::addColumn<int>("portal");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("sign-in page, signed in") << int(DevFaults::Portal::page) << true;
        QTest::newRow("redirect, signed in") << int(DevFaults::Portal::redirect) << true;
        QTest::newRow("sign-in page, signed out") << int(DevFaults::Portal::page) << false;
    }
    void portalInterception()
    {
        QFETCH(int, portal);
        QFETCH(bool, signedIn);
        APIClient client(configFor(m_server->baseURL()));
        // Signing in comes before the faults are set, so that the login gets the server's real
        // answer and not the portal's.
        if (signedIn)
            client.setToken(signIn(client));
        DevFaults faults;
        faults.portal = DevFaults::Portal(portal);
        m_server->server().setFaults(faults);
        // The spy starts after the sign-in, so it counts only what client.me() causes.
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        const auto failure = expectFailure<PortalLoginRequired>(client.me());
        QVERIFY(!failure.userText().isEmpty());
        // The call fails in the same way with or without a session, but the request to sign in to
        // the portal again is posted only when the client holds a token.
        QCOMPARE(posted.count(), signedIn ? 1 : 0);
        if (signedIn)
            QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("qvn.ssoReauth"));
    }

    void failoverOnce()
    {
        APIClient client(configFor(m_server->baseURL()));
        // The direct route is installed only after this sign-in. Otherwise the login would meet
        // the closed port first and use up the failover that the test wants to see in me().
        client.setToken(signIn(client));
        auto direct = std::make_shared<StubDirectRoute>(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
        client.setHooks({ direct, {}, {}, {} });
        // The sign-in has already raised the server's counter, so only the difference counts. me()
        // tries the closed port, marks the route once and repeats on the base URL; only that
        // repeat reaches the server, which makes the difference 1.
        const int before = m_server->server().requestCount();
        const MeDTO me = waitForTask(client.me());
        QCOMPARE(me.username, QStringLiteral("ada"));
        QCOMPARE(direct->marks, 1);
        QCOMPARE(m_server->server().requestCount() - before, 1);
    }

    void noFailoverOffTheDirectRoute()
    {
        // No hooks are set, so the base URL itself is the dead address. There is nothing to fail
        // over to, and the transport error reaches the caller.
        APIClient client(configFor(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()))));
        const auto failure = expectFailure<TransportError>(client.me());
        QVERIFY(!failure.isCancellation());
        QCOMPARE(
            failure.userText(), QStringLiteral("The server could not be reached. Check your connection."));
    }

    void unauthorized()
    {
        APIClient client(configFor(m_server->baseURL()));
        client.setToken(QStringLiteral("expired-token"));
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        const auto failure = expectFailure<QVNAPIError>(client.me());
        QVERIFY(failure.isHttp(401));
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("qvn.sessionExpired"));

        // A rejected sign-in is an answer, not an expired session.
        posted.clear();
        // The key has 32 bytes but is not ada's, so the server answers 401 just as it did for the
        // token. What differs is that this refusal posts nothing.
        const auto rejected
            = expectFailure<QVNAPIError>(client.login("ada", QByteArray(32, 'w').toBase64(), "cHVi"));
        QVERIFY(rejected.isHttp(401));
        QCOMPARE(posted.count(), 0);
        // The token is unchanged after both refusals: the client announces an expired session
        // through the notification and does not drop the token itself.
        QCOMPARE(client.token(), std::optional<QString>(QStringLiteral("expired-token")));
    }

    // A refusal of a request that carried no session, or an older one, says nothing about the
    // session held when it arrives (a sign-in that completed meanwhile): it stays.
    void staleRefusalKeepsTheSession_data()
    {
        QTest::addColumn<QString>("sentWith");
        QTest::newRow("sent signed out") << QString();
        QTest::newRow("sent with an older token") << QStringLiteral("expired-token");
    }
    void staleRefusalKeepsTheSession()
    {
        QFETCH(QString, sentWith);
        APIClient client(configFor(m_server->baseURL()));
        if (!sentWith.isEmpty())
            client.setToken(sentWith);
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        // A QCoro task starts running when it is called, so the request is already made with the
        // old token, or with none, when the next line changes it. Its answer is handled only once
        // expectFailure runs the event loop.
        auto sent = client.me();
        // The token is taken straight from the server's state. A sign-in through the client would
        // run the event loop, and the 401 could arrive before the new token is in place.
        client.setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
        QVERIFY(expectFailure<QVNAPIError>(std::move(sent)).isHttp(401));
        QCOMPARE(posted.count(), 0);
    }

    void statusAndDecodingTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("status with body")
            << 503 << QByteArray("{\"detail\":\"down\"}") << "Server error 503: {\"detail\":\"down\"}";
        QTest::newRow("status without body") << 500 << QByteArray() << "Server error 500";
        // These bytes cannot be decoded as UTF-8, so the expected text gives the status alone, as
        // for an empty body.
        QTest::newRow("not UTF-8 body") << 502 << QByteArray("\xff\xfe\xfd") << "Server error 502";
        QTest::newRow("long body cut at 160")
            << 500 << QByteArray(400, 'x') << "Server error 500: " + QString(160, u'x');
        // This row and the next two carry status 200, so the failure comes from decoding: first
        // valid JSON of the wrong shape, then JSON cut off inside a string, then an object whose
        // username has the wrong type.
        QTest::newRow("hostile answer")
            << 200 << QByteArray("[1,2,3]") << "Unexpected server answer (expected an object).";
        QTest::newRow("truncated answer")
            << 200 << QByteArray("{\"id\":\"u-ada\",\"user") << "Unexpected server answer (not JSON";
        QTest::newRow("wrong field type") << 200 << QByteArray("{\"id\":\"u\",\"username\":{}}")
                                          << "Unexpected server answer (username: expected text).";
    }
    void statusAndDecodingTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        APIClient client(configFor(m_server->baseURL()));
        client.setToken(signIn(client));
        DevFaults faults;
        faults.errorStatus = status;
        faults.errorBody = body;
        m_server->server().setFaults(faults);
        const auto failure = expectFailure<QVNAPIError>(client.me());
        // Only the start is compared, because the text after "not JSON" is left open in the table.
        // The full text is printed on failure.
        QVERIFY2(failure.userText().startsWith(text), qPrintable(failure.userText()));
        QCOMPARE(failure.kind(), status == 200 ? QVNAPIError::Kind::decoding : QVNAPIError::Kind::http);
    }

    // Answers over the cap are stopped whether the length is declared or only counted; a call's
    // own cap replaces the client's.
    void answerCap_data()
    {
        QTest::addColumn<qint64>("filler");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("callCap"); // 0: the client's
        QTest::addColumn<bool>("accepted");
        // The rows are built around 65536 bytes, the same value answerCap() sets on the client;
        // the two must change together.
        constexpr qint64 cap = 64 * 1024;
        QTest::newRow("over, with length") << cap + 1 << false << qint64(0) << false;
        QTest::newRow("over, chunked") << cap + 1 << true << qint64(0) << false;
        QTest::newRow("far over, chunked") << 16 * cap << true << qint64(0) << false;
        // The cap is inclusive: an answer of exactly 65536 bytes is accepted, while 65537 in the
        // rows above is refused.
        QTest::newRow("at the cap, chunked") << cap << true << qint64(0) << true;
        // The call's cap replaces the client's in both directions. Here 65537 bytes pass under
        // 131072; in the next row 65536 bytes are refused over 32768, although the client alone
        // would take them.
        QTest::newRow("over, within the call's cap") << cap + 1 << false << 2 * cap << true;
        QTest::newRow("within, over the call's cap") << cap << true << cap / 2 << false;
    }
    void answerCap()
    {
        QFETCH(qint64, filler);
        QFETCH(bool, chunked);
        QFETCH(qint64, callCap);
        QFETCH(bool, accepted);
        APIClient client(configFor(m_server->baseURL()));
        // Checks the default of 16 MiB, 16777216 bytes, before the next line lowers it to a size
        // that is quick to exceed.
        QCOMPARE(client.maxAnswerBytes(), qint64(16) * 1024 * 1024);
        client.setMaxAnswerBytes(64 * 1024);
        DevFaults faults;
        faults.fillerBytes = filler;
        faults.chunked = chunked;
        m_server->server().setFaults(faults);
        // Zero in the table becomes nullopt here; passed on as a number it would be a cap of its
        // own instead of leaving the client's in force.
        const std::optional<qint64> own = callCap > 0 ? std::optional(callCap) : std::nullopt;
        if (accepted) {
            QCOMPARE(qint64(waitForTask(client.getData(QStringLiteral("/api/me"), {}, own)).size()), filler);
            return;
        }
        const auto failure = expectFailure<QVNAPIError>(client.getData(QStringLiteral("/api/me"), {}, own));
        QCOMPARE(failure.kind(), QVNAPIError::Kind::tooLarge);
        // The message names the cap that was in force, not the answer's size: 65536 bytes where
        // the client's applies and 32768 bytes in the last row.
        const QString limit = QStringLiteral("%1 bytes").arg(own.value_or(64 * 1024));
        QCOMPARE(failure.userText(),
            QStringLiteral("The server's answer is larger than %1, so it was not read.").arg(limit));
    }

    void timeoutRunsOnTheClientsClock()
    {
        // Declared before the client, so that it is destroyed after it. Time on this clock moves
        // only through advance(), which lets the test reach the timeout without waiting for it.
        ManualClock clock;
        APIClient client(configFor(m_server->baseURL()), clock);
        client.setToken(signIn(client));
        DevFaults faults;
        // The delay is two minutes of the server's time, long enough that the real answer does not
        // end the call during the test. The path prefix keeps the delay off the friends() call
        // below.
        faults.delayMs = 120'000;
        faults.pathPrefix = QStringLiteral("/api/me");
        m_server->server().setFaults(faults);
        std::exception_ptr failure;
        bool done = false;
        auto call = settle(client.me(), &failure, &done);
        // The delayed answer is held, and the server's thread answers other requests meanwhile.
        QTRY_COMPARE(m_server->heldAnswers().size(), 1);
        QCOMPARE(waitForTask(client.friends()).size(), 2);

        // Stops one second short of the limit. Together with the advance(1) below this adds up to
        // exactly kTimeoutSeconds, which pins the timeout to that second.
        clock.advance(APIClient::kTimeoutSeconds - 1);
        // Gives a timeout that fired too early the chance to finish the call; without this, done
        // would still be false and the check below would miss it.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        clock.advance(1);
        QTRY_VERIFY(done);
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError &error) {
            QVERIFY(error.isTimeout());
            // A timeout must not pass for a cancellation, so the two are checked apart.
            QVERIFY(!isCancellationError(error));
        } catch (const std::exception &other) {
            QFAIL(other.what());
        }
    }

    void signInAndSocialFlow()
    {
        APIClient client(configFor(m_server->baseURL()));
        const auto answer = signInAs(client, QStringLiteral("ada"));
        QCOMPARE(answer.userId, QStringLiteral("u-ada"));
        // The test never calls setToken: the sign-in itself leaves the token in the client and, as
        // checked next, in the keychain as UTF-8 bytes.
        QCOMPARE(client.token(), std::optional(answer.token));
        QCOMPARE(m_keychain->held("qvn.auth.token"), std::optional(answer.token.toUtf8()));
        QCOMPARE(m_keychain->accessibility("qvn.auth.token"),
            std::optional(KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));

        const MeDTO me = waitForTask(client.me());
        QCOMPARE(me.displayName, std::optional<QString>(QStringLiteral("Ada Lovelace")));
        QCOMPARE(me.avatar->presetId, std::optional<QString>(QStringLiteral("ada")));
        const auto friends = waitForTask(client.friends());
        QCOMPARE(friends.size(), 2);
        QCOMPARE(friends[0].username, QStringLiteral("grace"));
        const auto groups = waitForTask(client.groupList());
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].members.size(), 3);

        // Invite: emmy accepts ada's code and both see each other.
        const InviteDTO invite = waitForTask(client.createInvite());
        QCOMPARE(parseInviteCode(*invite.url), std::optional(invite.code));
        // A second client with its own session. The first one goes on as ada after emmy signs in,
        // though both work over the same keychain store.
        APIClient emmy(configFor(m_server->baseURL()));
        signInAs(emmy, QStringLiteral("emmy"));
        QCOMPARE(waitForTask(emmy.lookupInvite(invite.code)).inviter.username, QStringLiteral("ada"));
        QVERIFY(expectFailure<QVNAPIError>(emmy.lookupInvite(QStringLiteral("NOSUCHCODE"))).isHttp(404));
        waitForTask(emmy.acceptInvite(invite.code));
        QCOMPARE(waitForTask(client.friends()).size(), 3);

        // Only emmy is named, yet the group comes back with ada as well and listed first: the
        // server adds the creator.
        const GroupDTO created = waitForTask(client.createGroup("Study", { "u-emmy" }));
        QCOMPARE(created.memberIds, (QList<QString> { "u-ada", "u-emmy" }));
        // An update carries the whole member list, the caller included, unlike createGroup above.
        waitForTask(
            client.updateGroup(created.id, GroupBody { "Study group", { "u-ada", "u-emmy", "u-grace" } }));
        QCOMPARE(waitForTask(client.groupList()).size(), 2);
        waitForTask(client.deleteGroup(created.id));
        QCOMPARE(waitForTask(client.groupList()).size(), 1);

        const auto found = waitForTask(client.searchUsers("emm"));
        QCOMPARE(found.size(), 1);
        // Undoes the invite accepted above, so ada's friends go from 3 back to the 2 she started
        // with.
        waitForTask(client.removeFriend("u-emmy"));
        QCOMPARE(waitForTask(client.friends()).size(), 2);
    }

    void addingGroupMembers()
    {
        APIClient client(configFor(m_server->baseURL()));
        signInAs(client, QStringLiteral("ada"));
        const GroupDTO created = waitForTask(client.createGroup("Odd id", { "u-grace" }));
        waitForTask(client.addGroupMember(created.id, "u-linus"));
        waitForTask(client.addGroupMember(created.id, "u-linus")); // again: nothing changes
        // Asks the server again on each call, so it shows what was stored and not the answer to
        // createGroup. If the group is gone it returns an empty list, and the comparison fails.
        const auto members = [&] {
            for (const GroupDTO &group : waitForTask(client.groupList()))
                if (group.id == created.id)
                    return group.memberIds;
            return QList<QString>();
        };
        QCOMPARE(members(), (QList<QString> { "u-ada", "u-grace", "u-linus" }));
        // Unknown users and groups, and a group the caller is not in, are not found.
        QVERIFY(expectFailure<QVNAPIError>(client.addGroupMember(created.id, "u-nobody")).isHttp(404));
        QVERIFY(expectFailure<QVNAPIError>(client.addGroupMember("no/such group", "u-linus")).isHttp(404));
        APIClient emmy(configFor(m_server->baseURL()));
        signInAs(emmy, QStringLiteral("emmy"));
        QVERIFY(expectFailure<QVNAPIError>(emmy.addGroupMember(created.id, "u-emmy")).isHttp(404));
        waitForTask(client.deleteGroup(created.id));
    }

    void profileCalls()
    {
        APIClient client(configFor(m_server->baseURL()));
        client.setToken(signIn(client));
        // Only the two fields set here are meant to change; the rest of the patch stays unset.
        MePatch patch;
        patch.displayName = QStringLiteral("Countess");
        patch.routeVertical = QStringLiteral("lift");
        const auto updated = waitForTask(client.updateMe(patch));
        QVERIFY(updated);
        QCOMPARE(updated->displayName, std::optional<QString>(QStringLiteral("Countess")));
        QCOMPARE(updated->routeVertical, std::optional<QString>(QStringLiteral("lift")));
        // The length is given by hand: four bytes of a JPEG header plus the five characters of "
        // jpeg" make 9.
        const QString photo = waitForTask(client.uploadProfilePhoto(QByteArray("\xff\xd8\xff\xe0 jpeg", 9)));
        QCOMPARE(photo, QStringLiteral("/api/users/u-ada/photo/1"));
        QCOMPARE(waitForTask(client.me()).photoUrl, std::optional(photo));
        waitForTask(client.deleteProfilePhoto());
        // Read back through me(), so this proves that the deletion reached the stored profile.
        QCOMPARE(waitForTask(client.me()).photoUrl, std::nullopt);
        // An endpoint the server lacks answers 404: the account key is then nothing.
        QCOMPARE(waitForTask(client.accountKey()), std::nullopt);
        const ManifestDTO manifest = waitForTask(client.manifest());
        QCOMPARE(manifest.venue->index, QStringLiteral("/venue/index.json"));
    }

    // A profile patch the server cannot store is refused whole, with a reason, and stores nothing.
    void refusedProfilePatches_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("food preferences") << QByteArray(R"({"diet":{"vegetarian":true,"vegan":false},)"
                                                        R"("allergens":["nuts"],"price_cap_chf":12.5})")
                                          << 200;
        QTest::newRow("diet not an object") << QByteArray(R"({"diet":true})") << 422;
        QTest::newRow("diet flag not a boolean") << QByteArray(R"({"diet":{"vegan":"yes"}})") << 422;
        QTest::newRow("allergens not a list") << QByteArray(R"({"allergens":"nuts"})") << 422;
        QTest::newRow("an allergen not a text") << QByteArray(R"({"allergens":["nuts",7]})") << 422;
        QTest::newRow("cap a text") << QByteArray(R"({"price_cap_chf":"12"})") << 422;
        QTest::newRow("cap below 0") << QByteArray(R"({"price_cap_chf":-0.5})") << 422;
        // Null is refused like any other wrong type; it does not clear a stored cap.
        QTest::newRow("cap null") << QByteArray(R"({"price_cap_chf":null})") << 422;
        // The valid name must not be stored either. refusedProfilePatches() sees this by comparing
        // the whole profile before and after, byte for byte.
        QTest::newRow("a good field beside a bad one")
            << QByteArray(R"({"display_name":"Countess","allergens":[1]})") << 422;
        QTest::newRow("unknown lift rule beside a good field")
            << QByteArray(R"({"display_name":"Countess","route_vertical":"rope"})") << 422;
    }
    void refusedProfilePatches()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        APIClient client(configFor(m_server->baseURL()));
        client.setToken(signIn(client));
        const QByteArray before = waitForTask(client.getData(QStringLiteral("/api/me"), {}));
        // Sent raw, because the bodies are deliberately malformed and the status is wanted as a
        // value: a typed call would throw on 422.
        const auto answer = waitForTask(client.rawRequest(
            "PATCH", QStringLiteral("/api/me"), body, { { "Content-Type", "application/json" } }));
        QCOMPARE(answer.status, status);
        const QByteArray after = waitForTask(client.getData(QStringLiteral("/api/me"), {}));
        if (status == 422) {
            QVERIFY(!parseJsonBytes(answer.body).toObject().value("detail").toString().isEmpty());
            QCOMPARE(after, before);
        } else {
            const MeDTO me = decodeJsonBytes<MeDTO>(after);
            QCOMPARE(me.diet, std::optional(DietDTO { true, false }));
            QCOMPARE(me.allergens, std::optional(QList<QString> { "nuts" }));
            QCOMPARE(me.priceCapChf, std::optional(12.5));
        }
    }

    void portalCookieHooks_data()
    {
        QTest::addColumn<bool>("ssoActive");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("saves");
        QTest::newRow("portal session, base host") << true << "127.0.0.1" << 1;
        QTest::newRow("no portal session") << false << "127.0.0.1" << 0;
        QTest::newRow("portal session, other host") << true << "localhost" << 0;
    }
    void portalCookieHooks()
    {
        QFETCH(bool, ssoActive);
        QFETCH(QString, host);
        QFETCH(int, saves);
        APIClient client(configFor(m_server->baseURL()));
        m_server->grantAdmin(client);
        QStringList saved;
        QStringList restored;
        // "localhost" as the direct route: it gets the client's headers (the echo needs the
        // admin secret), yet it is not the base URL's host.
        const auto direct = std::make_shared<StubDirectRoute>(
            QUrl(QStringLiteral("http://localhost:%1").arg(m_server->port())));
        client.setHooks({ direct, [&](const QString &h) { saved.append(h); },
            [&](const QString &h) { restored.append(h); }, [=] { return ssoActive; } });
        // The restore hook has already run inside setHooks, before any request, and it gets the
        // base URL's host even though a direct route on another host is set.
        QCOMPARE(restored, ssoActive ? QStringList { "127.0.0.1" } : QStringList {});
        // An absolute URL, so the row's host decides where the request goes. set_cookie=1 makes
        // the echo answer with a cookie, which gives the client something to save.
        const QString url
            = QStringLiteral("http://%1:%2/__dev/echo?set_cookie=1").arg(host).arg(m_server->port());
        (void)waitForTask(client.getJSON<QJsonObject>(url));
        QCOMPARE(saved.size(), saves);
        // The guard is needed because first() must not be called on an empty list, which is what
        // the rows with 0 saves leave.
        if (saves)
            QCOMPARE(saved.first(), QStringLiteral("127.0.0.1"));
    }

    void rawRequestReportsStatusWithoutJudging()
    {
        APIClient client(configFor(m_server->baseURL()));
        m_server->grantAdmin(client);
        client.setToken(signIn(client));
        // The 404 comes back as a plain status here, whereas typed calls such as lookupInvite
        // throw QVNAPIError for it.
        const auto missing = waitForTask(client.rawRequest("GET", "/api/nothing-here", std::nullopt, {}));
        QCOMPARE(missing.status, 404);
        // The caller's Accept replaces the application/json that the client sends by default,
        // while the session token is still added, as the checks below show.
        const auto echo = waitForTask(client.rawRequest(
            "GET", "/__dev/echo?x=1", std::nullopt, { { "Accept", "text/plain" }, { "X-Extra", "1" } }));
        QCOMPARE(echo.status, 200);
        const QJsonObject seen = parseJsonBytes(echo.body).toObject();
        QCOMPARE(seen.value("query").toString(), QStringLiteral("x=1"));
        QCOMPARE(seen.value("headers").toObject().value("accept").toString(), QStringLiteral("text/plain"));
        QCOMPARE(seen.value("headers").toObject().value("x-qvn-token").toString(), *client.token());
        // The portal is not looked for either.
        DevFaults faults;
        faults.portal = DevFaults::Portal::page;
        m_server->server().setFaults(faults);
        QCOMPARE(waitForTask(client.rawRequest("GET", "/api/me", std::nullopt, {})).status, 200);
    }

private:
    // Runs the event loop until the server has answered, so call it before setting faults that
    // would also hit the login.
    QString signIn(APIClient &client) { return signInAs(client, QStringLiteral("ada")).token; }

    // Optional, so that init() and cleanup() can rebuild the server for every row. It is empty
    // while the _data functions run, as Qt Test calls those before init(); tables must not use it.
    std::optional<DevServerThread> m_server;
    std::shared_ptr<MemoryKeychainStore> m_keychain;
};

// Creates a QCoreApplication without a GUI; the network calls and waitForTask need its event loop.
QTEST_GUILESS_MAIN(TestAPIClient)
#include "tst_apiclient.moc"
