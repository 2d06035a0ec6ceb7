// SPDX-License-Identifier: MIT
// The contribution calls on a recording fake: what each sends and how it reads the answers.
#include "contribute/api/contributeapi.h"
#include "contribute/api/contributeapierror.h"
#include "contribute/api/contributejson.h"
#include "contribute/api/fallbackcontributeheaders.h"
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "core/bracketingtranslator.h"
#include "core/qvnapierror.h"
#include "core/waitfortask.h"
#include "platform/keychain/memorykeychainstore.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

using RecordingAPI = test::RecordingContributeAPI;

// Checks the contribution calls without a network. Most cases fill the fake's queue, wait for the
// task through run or failureOf, then compare the recorded request and the value or failure text.
// Queue entries are used up in call order, so the calls of a case must keep the order of its
// script; once the queue is empty the fake answers 200 with no body. The header cases use a memory
// keychain instead of the fake.
template <typename T> T run(QCoro::Task<T> task)
{
    return waitForTask(std::move(task));
}

/// The user-facing text of the call's failure; "" when it succeeded.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        // Only an APIFailure becomes text; another exception leaves the helper. The task's result
        // is dropped, so an empty string is the whole sign of success.
        waitForTask(std::move(task));
    } catch (const APIFailure &failure) {
        return failure.userText();
    }
    return {};
}

QStringList keys(const QJsonObject &object)
{
    QStringList names = object.keys();
    names.sort();
    return names;
}

const QByteArray kWalk = R"({"id": "m1", "checkpoints": [{"x": 0, "y": 0}, {"x": 3, "y": 4}]})";

} // namespace

class TestContributeAPI : public QObject
{
    Q_OBJECT
private slots:
    void putSession()
    {
        auto api = std::make_shared<RecordingAPI>();
        // The first answer mixes kinds of chunk number: 0 stays, the text "1" is read as 1, 2.7 is
        // cut to 2, and "x" and null are left out, which gives {0, 1, 2}.
        api->queue = { { R"({"chunks": [0, "1", 2.7, "x", null]})", 200 }, { "", 200 }, { "", 404 },
            { "", 405 }, { "nope", 500 } };
        QCOMPARE(run(api->putSession("s1", std::nullopt, std::nullopt, QJsonObject { { "kind", "free" } })),
            (std::set<qint64> { 0, 1, 2 }));
        // A reference into the fake's list: the next call appends to that list and may move its
        // items, so it is read only before then.
        const auto &first = api->sent.first();
        QCOMPARE(first.method, QByteArray("PUT"));
        QCOMPARE(first.path, QStringLiteral("/api/v2/sessions/s1"));
        QCOMPARE(first.headers, (ContributeAPI::Headers { { "Content-Type", "application/json" } }));
        QCOMPARE(first.json(),
            (QJsonObject { { "mission_id", QJsonValue::Null }, { "kind", "walk" },
                { "level_id", QJsonValue::Null }, { "level", QJsonValue::Null },
                { "meta", QJsonObject { { "kind", "free" } } } }));
        QVERIFY(run(api->putSession("s1", "m", "c.HG.1", {})).empty()); // 200, empty body
        QCOMPARE(api->sent.last().json().value("level").toString(), QStringLiteral("c.HG.1"));
        // 404 and 405 both count as no chunks known and not as a failure, while the 500 after them
        // must throw.
        QVERIFY(run(api->putSession("s1", {}, {}, {})).empty()); // 404
        QVERIFY(run(api->putSession("s1", {}, {}, {})).empty()); // 405
        QCOMPARE(failureOf(api->putSession("s1", {}, {}, {})), QStringLiteral("Server error 500: nope"));
    }

    void sessionIdsAreOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("uuid") << "3F2504E0-4F89-11D3-9A0C-0305E82C3301"
                              << "/api/v2/sessions/3F2504E0-4F89-11D3-9A0C-0305E82C3301/chunks/4";
        QTest::newRow("slash query hash") << "a/b?c#d"
                                          << "/api/v2/sessions/a%2Fb%3Fc%23d/chunks/4";
        // An empty path column stands for a refused identifier: no request may reach the fake.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
    }
    void sessionIdsAreOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        auto api = std::make_shared<RecordingAPI>();
        const QString failure = failureOf(api->putChunk(id, 4, "gz"));
        QCOMPARE(api->sent.isEmpty() ? QString() : api->sent.first().path, path);
        // Ties the two outcomes together: a failure text exactly where no request is expected, and
        // none where one is.
        QCOMPARE(failure.isEmpty(), !path.isEmpty());
    }

    void putChunk()
    {
        auto api = std::make_shared<RecordingAPI>();
        // 409 is taken as success, so the first call returns normally; 413 and 503 throw, with the
        // body added after a colon only when there is one.
        api->queue = { { "", 409 }, { "too big", 413 }, { "", 503 } };
        run(api->putChunk("s", 3, QByteArray("\x1f\x8b gz")));
        QCOMPARE(api->sent.first().body, QByteArray("\x1f\x8b gz"));
        QCOMPARE(api->sent.first().headers,
            (ContributeAPI::Headers {
                { "Content-Type", "application/json" }, { "Content-Encoding", "gzip" } }));
        QCOMPARE(failureOf(api->putChunk("s", 3, "x")), QStringLiteral("Server error 413: too big"));
        QCOMPARE(failureOf(api->putChunk("s", 3, "x")), QStringLiteral("Server error 503"));
    }

    void requestJSON()
    {
        auto api = std::make_shared<RecordingAPI>();
        // Three scripted answers for four calls: an empty 204 reads as null, plain text under a
        // 200 is a failure that names the path, and status 0 fails with its body cut from 200
        // characters to 160. The last call gets the fake's default answer.
        api->queue = { { "", 204 }, { "plain text", 200 }, { QByteArray(200, 'e'), 0 } };
        QVERIFY(run(api->finishSession("s", QJsonObject { { "status", "done" } })).isNull());
        QCOMPARE(api->sent.last().method, QByteArray("POST"));
        QCOMPARE(api->sent.last().path, QStringLiteral("/api/v2/sessions/s/finish"));
        QCOMPARE(
            api->sent.last().headers, (ContributeAPI::Headers { { "Content-Type", "application/json" } }));
        QCOMPARE(
            failureOf(api->reportBlocked({})), QStringLiteral("Unexpected server answer (/api/v2/blocked)"));
        QCOMPARE(failureOf(api->leaderboard()), QStringLiteral("Server error 0: ") + QString(160, u'e'));
        QVERIFY(api->sent.last().headers.isEmpty());
        QVERIFY(!api->sent.last().body);
        QVERIFY(run(api->leaderboard()).empty()); // 200 and no body
    }

    void planBody_data()
    {
        // The keys column must be in alphabetical order with single spaces, because it is compared
        // with the sorted field names joined that way. Without a position or coordinate, lat and
        // lon are absent from the body and not null.
        QTest::addColumn<bool>("position");
        QTest::addColumn<bool>("coordinate");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("keys");
        QTest::newRow("nothing") << false << false << ""
                                 << "ar level minutes step_free";
        QTest::newRow("coordinate") << false << true << ""
                                    << "ar lat level lon minutes step_free";
        QTest::newRow("position wins") << true << true << ""
                                       << "ar lat level lon minutes near step_free";
        QTest::newRow("override") << true << false << "c.HG.2"
                                  << "ar lat level lon minutes near step_free";
    }
    void planBody()
    {
        QFETCH(bool, position);
        QFETCH(bool, coordinate);
        QFETCH(QString, level);
        QFETCH(QString, keys);
        ContributeAPI::PlanRequest request;
        request.minutes = 12;
        request.stepFree = true;
        // The snapshot puts 11.57 ahead of latitude 48.15, while latLon has latitude first. The
        // different latitudes 48.15 and 48.0 reveal which source was sent when a row sets both.
        if (position)
            request.position = PositionSnapshot { "c.HG.1", 1.5, -2, 11.57, 48.15, 4 };
        if (coordinate)
            request.latLon = std::pair(48.0, 11.0);
        if (!level.isEmpty())
            request.levelOverride = level;
        auto api = std::make_shared<RecordingAPI>();
        api->queue = { { kWalk, 200 } };
        QVERIFY(run(api->planMission(request)).mission);
        const QJsonObject body = api->sent.first().json();
        // The local column variable hides the helper of the same name; the leading :: picks the
        // helper.
        QCOMPARE(::keys(body).join(u' '), keys);
        QCOMPARE(body.value("minutes").toInteger(), 12);
        // Looked up in the raw bytes because a parsed number no longer tells 12 from 12.0.
        QVERIFY(api->sent.first().body->contains("\"minutes\":12"));
        QCOMPARE(body.value("step_free").toBool(), true);
        // The level comes from the override first, then from the position, then "auto". A bare
        // coordinate names no level, so it too yields "auto".
        const QString expectedLevel = !level.isEmpty() ? level
            : position                                 ? QStringLiteral("c.HG.1")
                                                       : QStringLiteral("auto");
        QCOMPARE(body.value("level").toString(), expectedLevel);
        // An override leaves near alone: in that row level is c.HG.2 while near still says c.HG.1,
        // where the position was taken.
        if (position) {
            QCOMPARE(body.value("near").toObject(),
                (QJsonObject { { "level", "c.HG.1" }, { "x", 1.5 }, { "y", -2 }, { "spread_m", 4 } }));
            QCOMPARE(body.value("lat").toDouble(), 48.15);
        } else if (coordinate) {
            QCOMPARE(body.value("lat").toDouble(), 48.0);
            QCOMPARE(body.value("lon").toDouble(), 11.0);
        }
    }

    void planAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        // A walk is accepted at the top level or under "mission". Without one the text comes from
        // "message" or "detail", where the number 7 becomes "7", and an answer with neither falls
        // back to the fixed sentence.
        QTest::newRow("nested") << QByteArray(R"({"mission": )" + kWalk + "}") << "mission m1";
        QTest::newRow("top level") << kWalk << "mission m1";
        QTest::newRow("message") << QByteArray(R"({"message": "All walked"})") << "All walked";
        QTest::newRow("detail") << QByteArray(R"({"detail": 7})") << "7";
        QTest::newRow("empty") << QByteArray("{}") << "No walk available right now.";
        QTest::newRow("no body") << QByteArray() << "No walk available right now.";
    }
    void planAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        auto api = std::make_shared<RecordingAPI>();
        api->queue = { { answer, 200 } };
        const auto plan = run(api->planMission({}));
        QCOMPARE(plan.mission ? QStringLiteral("mission ") + plan.mission->id : plan.message.value_or("?"),
            expected);
        QCOMPARE(api->sent.first().path, QStringLiteral("/api/v2/missions/plan"));
    }

    void textsAskTheTranslator_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("translated");
        // The texts are built here, while the translator is installed, and stored as row data; the
        // test itself only compares strings. The translator is a local object, so it is removed
        // before the function returns and later tests see the untranslated texts.
        BracketingTranslator translator("ContributeAPI");
        QCoreApplication::installTranslator(&translator);
        QTest::newRow("status") << ContributeAPIError::http(503, {}).userText() << "[Server error 503]";
        // The "%1" inside the body is data and must come out as it went in, not be filled as a
        // placeholder.
        QTest::newRow("status and body")
            << ContributeAPIError::http(500, "boom %1").userText() << "[Server error 500: boom %1]";
        QTest::newRow("unreadable") << ContributeAPIError::decoding(QStringLiteral("/x")).userText()
                                    << "[Unexpected server answer (/x)]";
        auto api = std::make_shared<RecordingAPI>();
        QTest::newRow("no walk") << run(api->planMission({})).message.value_or(QString())
                                 << "[No walk available right now.]";
        QCoreApplication::removeTranslator(&translator);
    }
    void textsAskTheTranslator()
    {
        QFETCH(QString, shown);
        QTEST(shown, "translated");
    }

    void coverageAndFeedback()
    {
        auto api = std::make_shared<RecordingAPI>();
        // Six answers for six calls: three coverage reads, a post, a feedback read and a failing
        // post. A call added in between shifts the later answers.
        api->queue = { { R"({"levels": [{"level_id": "c.HG.1", "pct": 40}], "auto_level": "c.HG.1"})", 200 },
            { "not json", 200 }, { "", 404 }, { R"({"id": 17})", 201 }, { R"({"status": "thinking"})", 200 },
            { "boom", 500 } };
        const FloorCoverage coverage = run(fetchCoverage("HG", api));
        QCOMPARE(api->sent.last().path, QStringLiteral("/api/v2/coverage?building=HG"));
        QCOMPARE(api->sent.last().method, QByteArray("GET"));
        QCOMPARE(coverage.levels.size(), size_t(1));
        QVERIFY(run(fetchCoverage("H&G", api)).levels.empty()); // not JSON: no floors, no failure
        QCOMPARE(api->sent.last().path, QStringLiteral("/api/v2/coverage?building=H%26G"));
        QCOMPARE(failureOf(fetchCoverage("HG", api)), QStringLiteral("Server error 404"));

        // A 201 counts as success, and the numeric identifier 17 is handed back as text. The slash
        // in m/1 must be encoded, or it would split the mission into two path segments.
        QCOMPARE(run(postTourFeedback("m/1", "Locked lab", std::nullopt, std::nullopt, api)),
            QStringLiteral("17"));
        QCOMPARE(api->sent.last().path, QStringLiteral("/api/v2/missions/m%2F1/feedback"));
        QCOMPARE(api->sent.last().json(),
            (QJsonObject { { "text", "Locked lab" }, { "checkpoint_index", QJsonValue::Null },
                { "level_id", QJsonValue::Null } }));
        QCOMPARE(run(fetchTourFeedback("m1", "f?2", api)).member("status")->stringValue(),
            QStringLiteral("thinking"));
        QCOMPARE(api->sent.last().path, QStringLiteral("/api/v2/missions/m1/feedback/f%3F2"));
        QCOMPARE(failureOf(postTourFeedback("m1", "x", 2, "c.HG.1", api)),
            QStringLiteral("Server error 500: boom"));
        // The fake records a request before it answers, so the body can be checked although the
        // call failed.
        QCOMPARE(api->sent.last().json().value("checkpoint_index").toInteger(), 2);
        QCOMPARE(api->sent.last().json().value("level_id").toString(), QStringLiteral("c.HG.1"));
    }

    void fallbackHeaders_data()
    {
        QTest::addColumn<QStringList>("items"); // account=value; "account=" holds empty text
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QStringList {} << false << "";
        QTest::newRow("gateway only") << QStringList {} << true << "Authorization=Basic dTpw";
        QTest::newRow("empty then token")
            << QStringList { "qvn.token=", "token=t2" } << false << "X-QVN-Token=t2";
        QTest::newRow("signed-in token first") << QStringList { "qvn.auth.token=live", "qvn.token=old" }
                                               << true << "Authorization=Basic dTpw X-QVN-Token=live";
        QTest::newRow("not utf-8 skipped")
            << QStringList { "qvn.auth.token=<bad>", "authToken=a" } << false << "X-QVN-Token=a";
    }
    void fallbackHeaders()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, gateway);
        QFETCH(QString, expected);
        auto store = std::make_shared<MemoryKeychainStore>();
        for (const QString &item : items) {
            const qsizetype cut = item.indexOf(u'=');
            QByteArray value = item.mid(cut + 1).toUtf8();
            // A text column cannot carry invalid bytes through toUtf8, so a marker stands for
            // them; the byte 0xff never occurs in UTF-8, which makes the decoding fail.
            if (value == "<bad>") // bytes that are not UTF-8
                value = "\xff";
            store->hold(item.left(cut), value);
        }
        // The call under test takes no store argument, so the memory store must be installed
        // before it runs. Each row installs a fresh one, so no item of an earlier row can be
        // found.
        setKeychainStore(store);
        AppConfig config;
        // With user u and password p the Basic value is the base64 form of "u:p", which the
        // gateway rows expect as dTpw.
        if (gateway) {
            config.gatewayUser = QStringLiteral("u");
            config.gatewayPassword = QStringLiteral("p");
        }
        const auto headers = fallbackContributeHeaders(config);
        QStringList shown;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            shown.append(QString::fromLatin1(it.key() + '=' + it.value()));
        QCOMPARE(shown.join(u' '), expected);
        setKeychainStore(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestContributeAPI)
#include "tst_contributeapi.moc"
