// SPDX-License-Identifier: MIT
// The real-time client wired to the API client, against the dev server's relay on its
// HTTP port.
#include "core/apiclient.h"
#include "core/realtimehooks.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QtTest>

using namespace qvn;

class TestRealtimeWiring : public QObject
{
    Q_OBJECT
private slots:
    void publicationsArriveThroughTheDevServer()
    {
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
        client.subscribe(
            QStringLiteral("vismo:#u-grace"), [](const QByteArray &) { QFAIL("foreign channel"); });
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);
        QTRY_COMPARE(confirmed, 2);
        QCOMPARE(server.server().publish(QStringLiteral("bundles"), "HG:v7"), 1);
        QCOMPARE(server.server().publish(QStringLiteral("vismo:#u-ada"), "sealed"), 1);
        QCOMPARE(server.server().publish(QStringLiteral("vismo:#u-grace"), "not yours"), 0);
        QTRY_COMPARE(bundles, QList<QByteArray> { "HG:v7" });
        QTRY_COMPARE(mine, QList<QByteArray> { "sealed" });
        QTRY_VERIFY(!client.subscriptions().contains(QStringLiteral("vismo:#u-grace")));
    }

    void withoutASessionNothingConnects()
    {
        dev::DevServerThread server;
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient api(config);
        RealtimeClient client(realtimeHooks(api));
        client.subscribe(QStringLiteral("bundles"), [](const QByteArray &) {});
        QTest::qWait(300);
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
        RealtimeClient client(realtimeHooks(api), options);
        client.subscribe(QStringLiteral("bundles"), [](const QByteArray &) {});
        QTRY_VERIFY(server.server().requestCount() >= 2); // retried, with back-off
        QVERIFY(!client.isConnected());
    }
};

QTEST_GUILESS_MAIN(TestRealtimeWiring)
#include "tst_realtimewiring.moc"
