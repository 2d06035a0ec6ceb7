// SPDX-License-Identifier: MIT
// The real-time client against the dev relay over loopback WebSockets. Its waits run on a
// manual clock: a test steps time instead of sleeping.
#include "core/realtime/realtimeclient.h"
#include "core/realtime/realtimeframes.h"
#include "platform/clock/manualclock.h"
#include "tools/relay/relayserver.h"

#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

// The token is taken by value, so the coroutine frame owns its own copy. Nothing is awaited, so
// the task is already finished when the hook returns it; a test can therefore check the effect of
// a fetch without running the event loop.
QCoro::Task<std::optional<QString>> issuedToken(std::optional<QString> token)
{
    co_return token;
}

// Bundles a relay on loopback, a manual clock and the state behind the client's hooks. The hooks
// capture `this` and read the fields at call time, so a test may change `token`, `signedIn` or
// `port` and the next attempt sees it. The harness must therefore stay in place and outlive its
// clients, which is why each test declares it before them.
struct Harness
{
    ManualClock clock { 1000.0 };
    std::unique_ptr<RelayServer> relay;
    quint16 port = 0;
    int tokenFetches = 0;
    bool signedIn = true;
    // "good" is accepted by the relay, any other text is fetched but then refused, and nullopt
    // stands for a fetch that failed.
    std::optional<QString> token = QStringLiteral("good");

    // Listening on port 0 lets the system pick a free port. The number is kept because the
    // clients' URL and a restarted relay both need it.
    Harness()
    {
        relay = std::make_unique<RelayServer>(checkToken());
        QVERIFY(relay->listen(0));
        port = relay->port();
    }

    // The accepted token belongs to user "42". This makes "vismo:#42" the personal channel the
    // relay grants and "vismo:#7" one that it refuses.
    static RelayHub::TokenCheck checkToken()
    {
        return [](const QString &token) -> std::optional<QString> {
            if (token == QStringLiteral("good"))
                return QStringLiteral("42");
            return std::nullopt;
        };
    }

    std::unique_ptr<RealtimeClient> makeClient()
    {
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [this] { return signedIn; };
        // The count goes up before the result is known, so failed fetches are counted too.
        hooks.fetchConnectionToken = [this] {
            ++tokenFetches;
            return issuedToken(token);
        };
        // The URL is built anew for each call. A test can point the client at its own server by
        // overwriting `port` before the first connection.
        hooks.webSocketUrl
            = [this] { return QUrl(QStringLiteral("ws://127.0.0.1:%1/rt/connection/websocket").arg(port)); };
        RealtimeClient::Options options;
        // In milliseconds, while the clock counts seconds. Doubling from 100 under a cap of 400
        // gives bases of 100, 200, 400 and 400.
        options.initialBackoffMs = 100;
        options.maxBackoffMs = 400;
        return std::make_unique<RealtimeClient>(hooks, options, clock);
    }

    // The one call on the clock is a retry (the ping and pong waits are 25 and 10 s).
    [[nodiscard]] bool retryWaits() const
    {
        // The count is tested first, so `nextDue()` is dereferenced only when a call waits. The
        // limit of 0.4 s is the back-off cap, which tells a retry from the far longer ping and
        // pong waits; 1e-9 absorbs rounding in the subtraction of clock values near 1000.
        return clock.pending() == 1 && *clock.nextDue() - clock.now() <= 0.4 + 1e-9;
    }

    // The old relay goes first, dropping its connections and freeing the port that the new one
    // then takes, so the clients' URL stays valid. The new hub counts its requests from zero.
    void restartRelay()
    {
        relay.reset();
        relay = std::make_unique<RelayServer>(checkToken());
        QVERIFY(relay->listen(port));
    }
};

// A bare relay on `server`: it answers each connection's Connect frame and nothing else.
// Counts connections and keeps the newest peer (owned by the server) in `*lastPeer`.
void answerConnectOnly(QWebSocketServer &server, int *connections, QWebSocket **lastPeer = nullptr)
{
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server, connections, lastPeer] {
        QWebSocket *peer = server.nextPendingConnection();
        peer->setParent(&server); // the server hands the socket over; it goes with the server
        ++*connections;
        if (lastPeer)
            *lastPeer = peer;
        // With the peer as context object, the connection ends when the peer is destroyed, so the
        // captured pointer is not used after that. Pings arrive here as well and get no answer,
        // which is what the pong timeout test relies on.
        QObject::connect(peer, &QWebSocket::binaryMessageReceived, peer, [peer](const QByteArray &bytes) {
            const auto frame = realtime::decodeFrame(bytes);
            if (frame && std::holds_alternative<realtime::Connect>(*frame))
                peer->sendBinaryMessage(realtime::encodeFrame(realtime::Connected { QStringLiteral("c") }));
        });
    });
}

} // namespace

// Each test builds its own harness, so no relay, clock or counter carries over. Socket traffic is
// real and is waited for with the QTRY_ macros, which run the event loop; retries, pings and pong
// timeouts move only when a test advances the clock. A check without QTRY_ therefore claims that
// the effect is immediate.
class TestRealtimeClient : public QObject
{
    Q_OBJECT
private slots:
    void twoClientsReceiveOnePublicationOnTheMainThread()
    {
        Harness h;
        auto a = h.makeClient();
        auto b = h.makeClient();
        QList<QByteArray> gotA, gotB;
        bool offThread = false;
        a->subscribe(QStringLiteral("bundles"), [&](const QByteArray &d) {
            // The flag latches: a single delivery on another thread leaves it true for the check
            // at the end.
            offThread |= QThread::currentThread() != qApp->thread();
            gotA << d;
        });
        b->subscribe(QStringLiteral("bundles"), [&](const QByteArray &d) {
            offThread |= QThread::currentThread() != qApp->thread();
            gotB << d;
        });
        // Both subscriptions must have reached the hub before publishing, since a publication goes
        // to the channel's current subscribers.
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("bundles")), 2);
        QVERIFY(a->isConnected() && b->isConnected());
        // The result counts the subscribers, one for each client. Delivery still has to cross the
        // sockets, hence the polling that follows.
        QCOMPARE(h.relay->hub().publish(QStringLiteral("bundles"), QByteArray("v2")), 2);
        QTRY_COMPARE(gotA.size(), 1);
        QTRY_COMPARE(gotB.size(), 1);
        QCOMPARE(gotA.first(), QByteArray("v2"));
        QVERIFY(!offThread);
    }

    void subscribedCallbackRunsWhenTheRelayConfirms()
    {
        Harness h;
        auto client = h.makeClient();
        int confirmations = 0;
        client->subscribe(
            QStringLiteral("vismo:#42"), [](const QByteArray &) {}, [&] { ++confirmations; });
        QTRY_COMPARE(confirmations, 1);
    }

    void removingTheLastHandlerUnsubscribes()
    {
        Harness h;
        auto client = h.makeClient();
        const QString channel = QStringLiteral("occupancy:KM");
        const QUuid first = client->subscribe(channel, [](const QByteArray &) {});
        const QUuid second = client->subscribe(channel, [](const QByteArray &) {});
        QTRY_COMPARE(h.relay->hub().subscriberCount(channel), 1);
        // Two handlers on one channel share a single subscription, so the relay has seen one
        // request.
        QCOMPARE(h.relay->hub().subscribeRequests(channel), 1);

        // One handler is left, so the channel has to stay. Only removing the second one may send
        // the unsubscribe.
        client->removeHandler(channel, first);
        QVERIFY(client->handlers().contains(channel));
        client->removeHandler(channel, second);
        QVERIFY(!client->handlers().contains(channel));
        // The client's own record is cleared at once, while the relay's count drops only when the
        // frame arrives and is therefore polled.
        QVERIFY(!client->subscriptions().contains(channel));
        QTRY_COMPARE(h.relay->hub().subscriberCount(channel), 0);
        QCOMPARE(h.relay->hub().unsubscribeRequests(channel), 1);
    }

    void relayRestartReconnectsAndResubscribesEachChannelOnce()
    {
        Harness h;
        auto client = h.makeClient();
        QList<QByteArray> got;
        client->subscribe(QStringLiteral("a"), [&](const QByteArray &d) { got << d; });
        client->subscribe(QStringLiteral("b"), [](const QByteArray &) {});
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("b")), 1);

        h.restartRelay();
        // The client notices the loss through socket events, so this polls. It becomes true once
        // the old connection's ping wait has given way to the retry.
        QTRY_VERIFY(h.retryWaits());
        QVERIFY(!client->isConnected());
        // Jitter makes the delay vary from run to run, so the test steps to the actual due time
        // instead of a fixed one.
        h.clock.advanceTo(*h.clock.nextDue());
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("a")), 1);
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("b")), 1);
        QVERIFY(client->isConnected());
        QCOMPARE(h.relay->hub().subscribeRequests(QStringLiteral("a")), 1); // the new relay saw one
        QCOMPARE(h.relay->hub().connectionCount(), 1);
        // Proves that the handler registered before the restart still receives data through the
        // new subscription.
        h.relay->hub().publish(QStringLiteral("a"), "after restart");
        QTRY_COMPARE(got, QList<QByteArray> { "after restart" });
    }

    void malformedAndUnexpectedFramesAreIgnored()
    {
        // A hand-written relay that answers the handshake, then misbehaves.
        QWebSocketServer server(QStringLiteral("bad"), QWebSocketServer::NonSecureMode);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        QWebSocket *peer = nullptr;
        answerConnectOnly(server, &connections, &peer);
        Harness h;
        // Leads the client to the hand-written server; the harness's own relay stays unused here.
        h.port = server.serverPort();
        auto client = h.makeClient();
        QList<QByteArray> got;
        client->subscribe(QStringLiteral("x"), [&](const QByteArray &d) { got << d; });
        // `peer` is null until the server has accepted the client, so the frames below must wait
        // for the connection.
        QTRY_VERIFY(client->isConnected());

        // The explicit length covers two invalid bytes and the eight characters of " garbage". The
        // messages after it are an empty one, a text message, a publication on a channel without
        // handlers and a second Connected.
        peer->sendBinaryMessage(QByteArray("\xff\xfe garbage", 10));
        peer->sendBinaryMessage(QByteArray());
        peer->sendTextMessage(QStringLiteral("{\"hello\":1}"));
        peer->sendBinaryMessage(
            realtime::encodeFrame(realtime::Publication { QStringLiteral("nobody"), "lost" }));
        peer->sendBinaryMessage(realtime::encodeFrame(realtime::Connected { QStringLiteral("again") }));
        // A WebSocket keeps the order of its messages, so once "ok" has arrived, everything sent
        // before it has been handled. The list then holds just this entry if the rest was ignored.
        peer->sendBinaryMessage(realtime::encodeFrame(realtime::Publication { QStringLiteral("x"), "ok" }));
        QTRY_COMPARE(got, QList<QByteArray> { "ok" });
        QVERIFY(client->isConnected());
        // A count of one rules out that the client dropped the connection and quietly came back.
        QCOMPARE(connections, 1);
    }

    // Each retry waits its back-off (100, 200, 400, 400 ms, each cut by up to half by jitter)
    // on the clock, and nothing is tried before it falls due.
    void failedTokenFetchRetriesWithBackOffAndDoesNotSpin()
    {
        Harness h;
        h.token.reset();
        auto client = h.makeClient();
        client->subscribe(QStringLiteral("a"), [](const QByteArray &) {});
        // The first attempt starts inside `subscribe`, and the fetch completes without the event
        // loop, so no polling is needed.
        QCOMPARE(h.tokenFetches, 1);
        for (const int ceilingMs : { 100, 200, 400, 400 }) {
            QVERIFY(h.retryWaits());
            const double due = *h.clock.nextDue();
            const double waitMs = (due - h.clock.now()) * 1000.0;
            // With jitter 0.5 a delay lies between half its base and the whole base: in the second
            // round, between 100 and 200 ms. The tolerance covers the conversion from clock
            // seconds.
            QVERIFY2(waitMs >= ceilingMs / 2.0 - 1e-6 && waitMs <= ceilingMs + 1e-6,
                qPrintable(QString::number(waitMs)));
            const int before = h.tokenFetches;
            // One millisecond early nothing may happen; at the due time exactly one more fetch
            // must, or the client would be spinning.
            h.clock.advanceTo(due - 0.001);
            QCOMPARE(h.tokenFetches, before);
            h.clock.advanceTo(due);
            QCOMPARE(h.tokenFetches, before + 1);
        }
        QVERIFY(!client->isConnected());

        // The hook reads the field on each call, so the retry that is already waiting picks up the
        // good token.
        h.token = QStringLiteral("good");
        h.clock.advanceTo(*h.clock.nextDue());
        QTRY_VERIFY(client->isConnected());
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("a")), 1);
    }

    // A relay that takes the connection and then stays silent is left after the pong timeout
    // that follows a ping, and tried again after the back-off.
    void silentRelayIsLeftAfterThePongTimeout()
    {
        QWebSocketServer server(QStringLiteral("silent"), QWebSocketServer::NonSecureMode);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        answerConnectOnly(server, &connections);
        Harness h;
        h.port = server.serverPort();
        auto client = h.makeClient();
        client->subscribe(QStringLiteral("x"), [](const QByteArray &) {});
        QTRY_VERIFY(client->isConnected());
        h.clock.advance(25.0); // the ping goes out
        h.clock.advance(9.0);
        // The clock stands 34 s after the connection, 9 s into the pong wait that began with the
        // ping at 25 s. The next second completes the 10 s.
        QVERIFY(client->isConnected());
        h.clock.advance(1.0); // no pong within 10 s
        // No polling: the timeout runs inside `advance`, and the client counts as disconnected
        // from then on.
        QVERIFY(!client->isConnected());
        QVERIFY(h.retryWaits());
        h.clock.advanceTo(*h.clock.nextDue());
        QTRY_COMPARE(connections, 2);
        QTRY_VERIFY(client->isConnected());
    }

    void refusedTokenLeavesTheClientDisconnected()
    {
        Harness h;
        // The fetch succeeds, but the relay's check turns this token down. The failure thus comes
        // over the socket and has to be polled for, unlike a failed fetch.
        h.token = QStringLiteral("forged");
        auto client = h.makeClient();
        client->subscribe(QStringLiteral("a"), [](const QByteArray &) {});
        QTRY_VERIFY(h.retryWaits());
        QVERIFY(!client->isConnected());
        h.clock.advanceTo(*h.clock.nextDue());
        // A token is fetched again for the second attempt rather than reused, and the fetch
        // happens within `advanceTo`.
        QCOMPARE(h.tokenFetches, 2);
        QTRY_VERIFY(h.retryWaits());
        QVERIFY(!client->isConnected());
        QCOMPARE(h.relay->hub().subscriberCount(QStringLiteral("a")), 0);
    }

    void noSessionMeansNoConnection()
    {
        Harness h;
        h.signedIn = false;
        auto client = h.makeClient();
        client->subscribe(QStringLiteral("a"), [](const QByteArray &) {});
        QCOMPARE(h.clock.pending(), 0); // nothing to retry either
        // A minute is far beyond the 400 ms back-off cap and the 25 s ping interval, so a
        // forgotten timer would show up here.
        h.clock.advance(60.0);
        QCoreApplication::processEvents();
        QCOMPARE(h.tokenFetches, 0);
        QCOMPARE(h.relay->hub().connectionCount(), 0);
        // The handler is kept without a connection, so that a later session can subscribe its
        // channel.
        QVERIFY(client->handlers().contains(QStringLiteral("a")));
    }

    void disconnectClosesAndStopsRetrying()
    {
        Harness h;
        auto client = h.makeClient();
        client->subscribe(QStringLiteral("a"), [](const QByteArray &) {});
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("a")), 1);
        client->disconnect();
        // The client's state changes at once; the relay learns of it through the socket, so its
        // count is polled.
        QVERIFY(!client->isConnected());
        QTRY_COMPARE(h.relay->hub().connectionCount(), 0);
        QCOMPARE(h.clock.pending(), 0); // no retry, ping or timeout waits
        h.clock.advance(60.0);
        QCoreApplication::processEvents();
        QCOMPARE(h.relay->hub().connectionCount(), 0);
        // Still the fetch of the first connection: neither the disconnect nor the minute after it
        // caused another.
        QCOMPARE(h.tokenFetches, 1);

        client->connect(); // the next session connects again and subscribes what has handlers
        QTRY_COMPARE(h.relay->hub().subscriberCount(QStringLiteral("a")), 1);
    }

    void personalChannelOfAnotherUserIsRefused()
    {
        Harness h;
        auto client = h.makeClient();
        client->subscribe(QStringLiteral("vismo:#7"), [](const QByteArray &) {});
        // Waiting for the request first matters: a channel missing from `subscriptions()` shows a
        // refusal only after the relay has been asked.
        QTRY_COMPARE(h.relay->hub().subscribeRequests(QStringLiteral("vismo:#7")), 1);
        QTRY_VERIFY(!client->subscriptions().contains(QStringLiteral("vismo:#7")));
        QCOMPARE(h.relay->hub().subscriberCount(QStringLiteral("vismo:#7")), 0);
        // The refusal concerns the one channel; the connection itself stays up for others.
        QVERIFY(client->isConnected());
    }
};

// Supplies a QCoreApplication without a GUI; the sockets and the QTRY_ macros need its event loop.
QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtimeclient.moc"
