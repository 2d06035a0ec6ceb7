// SPDX-License-Identifier: MIT
// The dev server's motion route: what it refuses and why, and that a recording is kept once.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "motion/engine/motionlines.h"
#include "motion/engine/motionrecordingheader.h"
#include "positioning/gzip.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

using Headers = QMap<QByteArray, QByteArray>;

// Posts small recordings to the dev server's upload route and checks the status, the reason given
// and what the server then holds. The helpers build a good body and good headers, and each refusal
// row spoils one aspect of the request. Every row and test gets a new server from init(), already
// signed in, so what is stored can only come from the requests just sent. Uploads go through
// post(), and stored() reads the server's listing back.
QByteArray recording(const QString &label)
{
    // The footer's time is fixed, so building the same recording twice gives the same bytes and a
    // stored body can be compared with a newly built one.
    return MotionRecordingHeader::fallbackLine() + '\n' + MotionLines::mark(0.5, label, std::nullopt) + '\n'
        + MotionLines::footer(1, QDateTime::fromSecsSinceEpoch(1767277200)) + '\n';
}

// The headers of an upload that is accepted; the refusal rows copy them and then drop or change
// one.
Headers sent(const QByteArray &id)
{
    return { { "Content-Type", "application/x-ndjson" }, { "Content-Encoding", "gzip" },
        { "X-Recording-Id", id } };
}

} // namespace

class TestMotionRoutes : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_server.emplace();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        m_server->grantAdmin(*m_api);
        // The server's thread shares this state, so the token is issued under its mutex. The lock
        // lasts to the end of the function, which sends nothing more.
        QMutexLocker lock(&m_server->server().state().mutex);
        m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
    }
    void cleanup()
    {
        // The client is released before the server it talks to.
        m_api.reset();
        m_server.reset();
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        // This body is valid, so in the rows that use it unchanged only the headers or the missing
        // sign-in can be the cause of the refusal.
        const QByteArray good = Gzip::compress(recording("x"));
        Headers noId = sent("r1");
        noId.remove("X-Recording-Id");
        Headers plain = sent("r1");
        plain.remove("Content-Encoding");
        Headers json = sent("r1");
        json["Content-Type"] = "application/json";
        QTest::newRow("signed out") << good << sent("r1") << false << 401 << "Not signed in";
        QTest::newRow("no identifier") << good << noId << true << 400 << "X-Recording-Id is missing";
        QTest::newRow("not gzip-encoded") << recording("x") << plain << true << 400
                                          << "The recording must be sent with Content-Encoding: gzip";
        QTest::newRow("JSON") << good << json << true << 415
                              << "The body must be sent as application/x-ndjson";
        // A gzip member ends with eight bytes of checksum and length, so cutting three leaves all
        // the packed data but an incomplete ending.
        QTest::newRow("broken gzip") << good.left(good.size() - 3) << sent("r1") << true << 400
                                     << "The body is not one whole gzip member";
        QTest::newRow("no header line") << Gzip::compress(R"({"type":"mark"})") << sent("r1") << true << 400
                                        << "Not a qvn-motion/1 recording: line 1: not a qvn-motion/1 header";
        // 65 MB of line feeds pack into a few kilobytes.
        QTest::newRow("unpacks past 64 MB")
            << Gzip::compress(QByteArray(65 * 1024 * 1024, '\n')) << sent("r1") << true << 413
            << "The recording is larger than 64 MB";
    }
    void refusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(Headers, headers);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, detail);
        // Dropping the token signs the client out for this row only, as init() runs again before
        // the next one.
        if (!signedIn)
            m_api->setToken(std::nullopt);
        const auto answer = post(body, headers);
        QCOMPARE(answer.status, status);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("detail").toString(), detail);
        // A refused recording must leave nothing behind, whatever the reason.
        QCOMPARE(stored().size(), 0);
    }

    void keptOncePerIdentifier()
    {
        QCOMPARE(post(Gzip::compress(recording("first")), sent("r1")).status, 201);
        // The same identifier with another body is answered with 200 instead of 201: the server
        // already has r1 and creates nothing new.
        QCOMPARE(post(Gzip::compress(recording("second")), sent("r1")).status, 200);
        QCOMPARE(post(Gzip::compress(recording("other")), sent("r2")).status, 201);
        const QJsonArray recordings = stored();
        QCOMPARE(recordings.size(), 2);
        const QJsonObject first = recordings.at(0).toObject();
        QCOMPARE(first.value("id").toString(), QStringLiteral("r1"));
        // The recording has three lines, but the header is not counted, which leaves one mark and
        // one footer.
        QCOMPARE(first.value("lines").toObject(), (QJsonObject { { "mark", 1 }, { "footer", 1 } }));
        QVERIFY(first.value("footer").toBool());
        // The body is still the first one, unpacked, so the second post under r1 did not overwrite
        // it.
        QCOMPARE(waitForTask(m_api->rawRequest("GET", "/__dev/motion?id=r1", std::nullopt, {})).body,
            recording("first"));
    }

private:
    APIClient::Response post(const QByteArray &body, const Headers &headers)
    {
        return waitForTask(m_api->rawRequest("POST", "/api/contribute/motion", body, headers));
    }
    // Fetches the listing anew on each call. An answer without a list gives an empty array.
    QJsonArray stored()
    {
        const auto answer = waitForTask(m_api->rawRequest("GET", "/__dev/motion", std::nullopt, {}));
        return QJsonDocument::fromJson(answer.body).object().value("recordings").toArray();
    }

    // Declared before the client, so that it is destroyed after it.
    std::optional<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
};

QTEST_GUILESS_MAIN(TestMotionRoutes)
#include "tst_motionroutes.moc"
