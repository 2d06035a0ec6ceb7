// SPDX-License-Identifier: MIT
// The standalone contribution client against the dev server's request echo over loopback.
#include "contribute/api/contributeapierror.h"
#include "contribute/api/urlsessioncontributeapi.h"
#include "core/qvnapierror.h"
#include "core/transporterror.h"
#include "core/waitfortask.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Runs the standalone client over real HTTP against a local server that reports back what it
// received, so the checks see address and headers as they arrive. Every test and data row gets a
// server of its own through init and cleanup. The cases cover address joining, header precedence,
// statuses passed on as they are, and requests that end without an answer.
QJsonObject echoed(const ContributeAPI::Answer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

} // namespace

class TestURLSessionContributeAPI : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_server.emplace(); }
    void cleanup() { m_server.reset(); }

    void trailingSlashesAndHeaderReplacement_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("none") << "";
        QTest::newRow("one") << "/";
        QTest::newRow("two") << "//";
    }
    void trailingSlashesAndHeaderReplacement()
    {
        QFETCH(QString, suffix);
        const QByteArray secret = m_server->adminSecret();
        int provided = 0;
        // The provider and the call both name X-QVN-Token, so the echo shows which one wins;
        // X-Kept shows that the provider's other headers stay. The admin secret is included
        // because the echo answers 403 without it.
        URLSessionContributeAPI api(QUrl(m_server->baseURL().toString() + suffix), [&] {
            ++provided;
            return ContributeAPI::Headers { { kAdminSecretHeader, secret },
                { "X-QVN-Token", "from-provider" }, { "X-Kept", "kept" } };
        });
        const auto answer = waitForTask(api.rawRequest("GET", "/__dev/echo?x=1", std::nullopt,
            ContributeAPI::Headers { { "X-QVN-Token", "from-call" } }));
        QCOMPARE(answer.status, 200);
        const QJsonObject echo = echoed(answer);
        QCOMPARE(echo.value("path").toString(), QStringLiteral("/__dev/echo"));
        QCOMPARE(echo.value("query").toString(), QStringLiteral("x=1"));
        const QJsonObject headers = echo.value("headers").toObject();
        QCOMPARE(headers.value("x-qvn-token").toString(), QStringLiteral("from-call"));
        QCOMPARE(headers.value("x-kept").toString(), QStringLiteral("kept"));
        // Exactly one provider call per request: the headers are neither collected at construction
        // nor gathered twice.
        QCOMPARE(provided, 1);
    }

    void statusesAreReturnedUnjudged()
    {
        URLSessionContributeAPI api(m_server->baseURL(), [] { return ContributeAPI::Headers {}; });
        // Without the admin secret the hook refuses: the status comes back, no exception.
        const auto refused = waitForTask(api.rawRequest("GET", "/__dev/echo", std::nullopt, {}));
        QCOMPARE(refused.status, 403);
        try {
            // The status is judged one level up: rawRequest hands over the 403 as it is, while
            // requestJSON turns this 404 into an exception that carries it.
            waitForTask(api.requestJSON("GET", "/api/v2/nothing-here", std::nullopt));
            QFAIL("an unknown endpoint answered");
        } catch (const ContributeAPIError &error) {
            QCOMPARE(error.status(), 404);
        }
    }

    void failuresBeforeAndWithoutAnAnswer()
    {
        URLSessionContributeAPI badAddress(QUrl(), [] { return ContributeAPI::Headers {}; });
        QVERIFY_THROWS_EXCEPTION(
            QVNAPIError, waitForTask(badAddress.rawRequest("GET", "/x", std::nullopt, {})));
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, so
        // the number is known but the probe no longer listens there, and the request is expected
        // to end without an HTTP status.
        quint16 closed = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closed = probe.serverPort();
        }
        URLSessionContributeAPI nobody(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed)),
            [] { return ContributeAPI::Headers {}; });
        QVERIFY_THROWS_EXCEPTION(
            TransportError, waitForTask(nobody.rawRequest("GET", "/x", std::nullopt, {})));
    }

private:
    std::optional<DevServerThread> m_server;
};

QTEST_GUILESS_MAIN(TestURLSessionContributeAPI)
#include "tst_urlsessioncontributeapi.moc"
