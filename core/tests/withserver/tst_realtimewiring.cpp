// SPDX-License-Identifier: MIT
// The real-time client wired to the API client, against the dev server's relay on its
// HTTP port.
#include "core/apiclient.h"
#include "core/realtimehooks.h"
#include "platform/clock/manualclock.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QtTest>

using namespace qvn;

// Runs the real-time client against a dev server on its own thread, with hooks made from an API
// client. The session token set on that API client decides the outcome: a valid one leads to
// confirmed subscriptions and deliveries, a missing one to no request, and a refused one to a
// retry. The last two tests drive time through a manual clock.
class TestRealtimeWiring : public QObject
{
    Q_OBJECT
private slots:
    void publicationsArriveThroughTheDevServer()
    {
        // Declared first, so it is destroyed last and outlives the API client and the real-time
        // client that talk to it.
        dev::DevServerThread server;
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient api(config);
        api.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        RealtimeClient client(realtimeHooks(api));

        QList<QByteArray> bundles;
        QList<QByteArray> mine;
        int confirmed = 0;
        client.subscribe(
            QStringLiteral("bundles"), [&](const QByteArray &d) { bundles << d; }, [&] { ++confirmed; });
        client.subscribe(
            QStringLiteral("vismo:#u-ada"), [&](const QByteArray &d) { mine << d; }, [&] { ++confirmed; });
        // No confirmation callback is passed here, so the count of 2 awaited below can come only
        // from the two permitted channels.
        client.subscribe(
            QStringLiteral("vismo:#u-grace"), [](const QByteArray &) { QFAIL("foreign channel"); });
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);
        // Publishing must wait for both confirmations: the calls below expect an exact receiver
        // count, and a channel not yet joined would give 0 instead of 1.
        QTRY_COMPARE(confirmed, 2);
        QCOMPARE(server.server().publish(QStringLiteral("bundles"), "HG:v7"), 1);
        QCOMPARE(server.server().publish(QStringLiteral("vismo:#u-ada"), "sealed"), 1);
        QCOMPARE(server.server().publish(QStringLiteral("vismo:#u-grace"), "not yours"), 0);
        QTRY_COMPARE(bundles, QList<QByteArray> { "HG:v7" });
        QTRY_COMPARE(mine, QList<QByteArray> { "sealed" });
        // The refused channel must also leave the client's own list.
        QTRY_VERIFY(!client.subscriptions().contains(QStringLiteral("vismo:#u-grace")));
    }

    void withoutASessionNothingConnects()
    {
        dev::DevServerThread server;
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient api(config);
        ManualClock clock;
        RealtimeClient client(realtimeHooks(api), {}, clock);
        client.subscribe(QStringLiteral("bundles"), [](const QByteArray &) {});
        QCOMPARE(clock.pending(), 0); // not even a retry waits
        clock.advance(60.0);
        // Lets already queued events run, so that a connection attempt waiting in the event loop
        // would show up in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!client.isConnected());
        QCOMPARE(server.server().requestCount(), 0);
    }

    void anExpiredSessionGetsNoConnectionToken()
    {
        dev::DevServerThread server;
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient api(config);
        api.setToken(QStringLiteral("not-a-session"));
        RealtimeClient::Options options;
        options.initialBackoffMs = 100;
        ManualClock clock;
        RealtimeClient client(realtimeHooks(api), options, clock);
        client.subscribe(QStringLiteral("bundles"), [](const QByteArray &) {});
        // Refused: a retry waits its back-off (the handshake timeout is not armed without a
        // token), and only when it falls due is the token asked for again.
        QTRY_COMPARE(clock.pending(), 1);
        QCOMPARE(server.server().requestCount(), 1);
        // The clock counts in seconds, so the 100 ms back-off is 0.1; the 1e-9 absorbs rounding in
        // the subtraction. Only the upper bound is checked, so a shorter delay passes too.
        QVERIFY(*clock.nextDue() - clock.now() <= 0.1 + 1e-9);
        // Jumps exactly to the due time. Real time does not move this clock, so the second request
        // must come from the retry.
        clock.advanceTo(*clock.nextDue());
        QTRY_COMPARE(server.server().requestCount(), 2);
        QVERIFY(!client.isConnected());
    }
};

QTEST_GUILESS_MAIN(TestRealtimeWiring)
#include "tst_realtimewiring.moc"
