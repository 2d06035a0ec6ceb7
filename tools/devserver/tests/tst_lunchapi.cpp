// SPDX-License-Identifier: MIT
// The API client's group lunch calls against the dev server over loopback: what goes on the
// wire and how the answers read.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Sets done once the answer has arrived; if the call throws, done stays false. Both parameters are
// references, so the client and the flag must outlive the task.
QCoro::Task<> canteensThenMark(APIClient &api, bool &done)
{
    co_await api.foodCanteens();
    done = true;
}

/// The failure a call ends in; fails the test when it succeeds.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // Catching everything keeps the exception with its type, so the caller can rethrow it or hand
    // it to isConflictError.
    try {
        waitForTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Comparing parsed values ignores white space and key order, while the order inside arrays still
// counts.
QJsonValue json(const QByteArray &text)
{
    return parseJsonBytes(text);
}

} // namespace

// The tests make a client call and then ask the server, through last(), what arrived. Each
// function and row gets a new server and a client signed in as u-ada, so hooks and lunches do not
// carry over.
class TestLunchAPI : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test. German writes a decimal comma, so a number formatted by
    // locale would go out as 10,25000 and fail the query check.
    void initTestCase()
    {
        // Numbers on the wire must not follow the user's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void init()
    {
        m_server.emplace();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        m_server->grantAdmin(*m_api);
        // The server works on a thread of its own, so its state is touched under the mutex, which
        // is held until init() returns.
        QMutexLocker lock(&m_server->server().state().mutex);
        m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
    }
    void cleanup()
    {
        // The client is dropped first, while its server still runs.
        m_api.reset();
        m_server.reset();
    }

    void sessionQuery_data()
    {
        QTest::addColumn<bool>("withPosition");
        QTest::addColumn<QString>("query");
        QTest::newRow("position: lat before lon, five digits, C locale")
            << true << QStringLiteral("lat=-3.50000&lon=10.25000");
        QTest::newRow("no position: no query") << false << QString();
    }
    void sessionQuery()
    {
        QFETCH(bool, withPosition);
        QFETCH(QString, query);
        const QString id = startLunch(QStringLiteral("g-lunch"));
        // The position is given longitude first, the query has latitude first: { 10.25, -3.5 }
        // goes out as lat=-3.50000&lon=10.25000.
        const auto near = withPosition ? std::optional(NavLonLat { 10.25, -3.5 }) : std::nullopt;
        const FoodSessionSnapshot snapshot = waitForTask(m_api->foodSession(id, near));
        QCOMPARE(snapshot.dto.id, id);
        QCOMPARE(last().value("query").toString(), query);
    }

    void historyLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("sent");
        // The client keeps the limit between 1 and 50: too small becomes 1, too large becomes 50,
        // and 7 passes unchanged.
        QTest::newRow("0 sends 1") << 0 << "1";
        QTest::newRow("120 sends 50") << 120 << "50";
        QTest::newRow("7 as it is") << 7 << "7";
    }
    void historyLimit()
    {
        QFETCH(int, limit);
        QFETCH(QString, sent);
        const QList<FoodLunchDTO> lunches
            = waitForTask(m_api->lunchHistory(QStringLiteral("g-lunch"), limit));
        QCOMPARE(last().value("query").toString(), QStringLiteral("group_id=g-lunch&limit=") + sent);
        // More lunches are seeded than the cap allows, so 50 results come from the limit and not
        // from running out of data.
        QCOMPARE(lunches.size(), sent.toInt()); // the seed holds 60 decided lunches
        // With one result the first and the last are the same lunch, and no date can be greater
        // than itself.
        QVERIFY(lunches[0].date > lunches.last().date || lunches.size() == 1); // newest first
        QVERIFY(lunches[0].result && lunches[0].result->canteenName);
    }

    void conflicts_data()
    {
        QTest::addColumn<QJsonObject>("hooks");
        QTest::addColumn<bool>("conflict");
        // Makes the hook that has the session route fail: fault(409, "") gives
        // {"faults":{"session":{"status":409,"body":""}}}.
        const auto fault = [](int status, const char *body) {
            return QJsonObject { { "faults",
                QJsonObject { { "session",
                    QJsonObject { { "status", status }, { "body", QLatin1String(body) } } } } } };
        };
        // The status alone makes a conflict; the two 409 rows differ just in their body.
        QTest::newRow("409 without body") << fault(409, "") << true;
        QTest::newRow("409 with detail") << fault(409, R"({"detail":"stale"})") << true;
        QTest::newRow("404") << fault(404, "") << false;
        QTest::newRow("500") << fault(500, "") << false;
        // This row and the next fail without an error status from the hook, and must not pass for
        // a conflict.
        QTest::newRow("decoding") << QJsonObject { { "me_without_done", true } } << false;
        QTest::newRow("portal page") << QJsonObject {
            { "faults", QJsonObject { { "session", QJsonObject { { "portal", true } } } } }
        } << false;
    }
    void conflicts()
    {
        QFETCH(QJsonObject, hooks);
        QFETCH(bool, conflict);
        // The lunch is started before the hooks are set, so the fault meets the foodSession call
        // and not the setup.
        const QString id = startLunch(QStringLiteral("g-lunch"));
        setHooks(hooks);
        const std::exception_ptr failure = failureOf(m_api->foodSession(id));
        QVERIFY(failure);
        QCOMPARE(isConflictError(failure), conflict);
    }

    void heldAnswerIsOvertaken()
    {
        // A delay hook holds the answer without stopping the server: a later request is
        // answered first, and the held one goes out when released.
        setHooks(QJsonObject {
            { "faults", QJsonObject { { "canteens", QJsonObject { { "hold_ms", 0 }, { "count", 1 } } } } } });
        bool canteensDone = false;
        // A QCoro task starts at once and runs to its first suspension, so the request is under
        // way while this function goes on.
        QCoro::Task<> held = canteensThenMark(*m_api, canteensDone);
        // Wait until the server really holds the answer; otherwise the dishes call could come
        // first by chance.
        QTRY_COMPARE(m_server->server().heldCount(), 1);
        QVERIFY(!waitForTask(m_api->foodDishes()).dishes.isEmpty()); // answered while the first is held
        QVERIFY(!canteensDone);
        QCOMPARE(m_server->server().releaseHeld(), 1);
        // Releasing only sends the answer off; the event loop must still run for the client to
        // receive it.
        QTRY_VERIFY(canteensDone);
    }

    void batchBodies_data()
    {
        QTest::addColumn<QList<QString>>("dishIds");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty list still sent")
            << QList<QString> {} << QByteArray(R"({"items":[],"keep_existing":true})");
        // The ids are deliberately not in ascending order, so a client that sorted them would
        // fail. The line break inside the literal does not matter, as both sides are parsed.
        QTest::newRow("every dish a no, in order")
            << QList<QString> { "d-forum-2", "d-forum-1" }
            << QByteArray(
                   R"({"items":[{"dish_id":"d-forum-2","like":false},{"dish_id":"d-forum-1","like":false}],
                "keep_existing":true})");
    }
    void batchBodies()
    {
        QFETCH(QList<QString>, dishIds);
        QFETCH(QByteArray, body);
        const QString id = startLunch(QStringLiteral("g-lunch"));
        waitForTask(m_api->swipeBatch(id, dishIds));
        // Fetched once, so that path and body are taken from the same recorded request.
        const QJsonObject seen = last();
        QCOMPARE(seen.value("path").toString(), QStringLiteral("/api/food/sessions/") + id + "/swipes/batch");
        QCOMPARE(json(seen.value("body").toString().toUtf8()), json(body));
    }

    void listShapes_data()
    {
        QTest::addColumn<bool>("bare");
        QTest::newRow("wrapped") << false;
        QTest::newRow("bare") << true;
    }
    void listShapes()
    {
        QFETCH(bool, bare);
        // The server answers with or without the wrapping object, and the same expectations hold
        // for both.
        setHooks({ { "bare_lists", bare } });
        const FoodCanteensAnswer canteens = waitForTask(m_api->foodCanteens());
        QCOMPARE(canteens.canteens.size(), 4);
        QCOMPARE(canteens.extras.value("mensa-forum").todayHoursText(),
            std::optional<QString>(QString::fromUtf8("11:00–14:00, 17:30–19:30")));
        // openToday has three states: closed is false, while a canteen without the information has
        // no value.
        QCOMPARE(canteens.extras.value("mensa-nord").openToday, std::optional(false));
        QCOMPARE(canteens.extras.value("bistro-see").openToday, std::nullopt);
        const FoodDishesAnswer dishes = waitForTask(m_api->foodDishes());
        QCOMPARE(last().value("query").toString(), QString()); // today's dishes: no date
        QCOMPARE(dishes.dishes.size(), dishes.compatible.size());
        // The default is true, so a missing entry would fail here instead of passing as "not
        // compatible".
        QCOMPARE(dishes.compatible.value("d-nord-1", true), false); // a seeded override
        // Must come before the solo lunch, which adds the first group.
        QCOMPARE(waitForTask(m_api->groups()), QSet<QString> {});
        (void)waitForTask(m_api->startFoodSession(std::nullopt)); // a solo lunch makes the group
        QCOMPARE(waitForTask(m_api->groups()), QSet<QString> { "g-solo-u-ada" });
        QCOMPARE(waitForTask(m_api->lunchHistory("g-lunch", 3)).size(), 3);
    }

    void sessionIdsStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("query") << "x?limit=1";
        QTest::newRow("fragment") << "a#b";
        QTest::newRow("encoded slash") << "%2F";
        QTest::newRow("dots inside") << "a..b";
    }
    void sessionIdsStayOneSegment()
    {
        QFETCH(QString, id);
        // No such session exists, so the call is meant to fail. A 404 could also come from an
        // unknown route, which is why the recorded route name is checked as well.
        const std::exception_ptr failure = failureOf(m_api->markDone(id));
        try {
            std::rethrow_exception(failure);
        } catch (const QVNAPIError &error) {
            QCOMPARE(error.status(), 404); // the session route, answering "no such session"
        }
        const QJsonObject seen = last();
        QCOMPARE(seen.value("route").toString(), QStringLiteral("done"));
        QCOMPARE(seen.value("method").toString(), QStringLiteral("POST"));
        // The parts are api, food, sessions, the id and done, so the id has index 3. An unescaped
        // "a/b" would give six parts.
        const QStringList segments = seen.value("path").toString().split(u'/', Qt::SkipEmptyParts);
        QCOMPARE(segments.size(), 5);
        // Decoding once must return the id: "%2F" has to travel as "%252F", since sent as it is it
        // would come back as "/".
        QCOMPARE(QUrl::fromPercentEncoding(segments[3].toUtf8()), id);
    }

    void unusableSessionIdsSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        // These ids cannot form a path segment: an empty one vanishes, and URL resolution removes
        // "." and "..", which would lead to a different route.
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    void unusableSessionIdsSendNothing()
    {
        QFETCH(QString, id);
        // An unchanged request count shows that the client refused the id itself, without asking
        // the server.
        const int before = m_server->server().requestCount();
        const std::exception_ptr failure = failureOf(m_api->foodSession(id));
        try {
            std::rethrow_exception(failure);
        } catch (const QVNAPIError &error) {
            QCOMPARE(error.kind(), QVNAPIError::Kind::badURL);
        }
        QCOMPARE(m_server->server().requestCount(), before);
    }

private:
    // Starts a lunch for the group and returns its session id. startFoodSession hands back the
    // undecoded answer, hence the decoding step.
    QString startLunch(const QString &groupId)
    {
        return APIClient::decodeSnapshot(waitForTask(m_api->startFoodSession(groupId))).dto.id;
    }
    // Returns once the server has answered, so the hooks are in place for the next call.
    void setHooks(const QJsonObject &hooks)
    {
        waitForTask(m_api->sendJSON("POST", QStringLiteral("/__dev/food"), hooks));
    }
    // The latest food request as the server recorded it, with path, query, body, method and route
    // name. Call it right after the request in question, before another one takes its place;
    // without a record the object is empty.
    QJsonObject last()
    {
        return waitForTask(m_api->getJSON<QJsonObject>(QStringLiteral("/__dev/food")))
            .value("last")
            .toObject();
    }

    // Declared before the client, so that destruction in reverse order also ends the client first.
    std::optional<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
};

// The coroutines and the loopback traffic run on the core application's event loop.
QTEST_GUILESS_MAIN(TestLunchAPI)
#include "tst_lunchapi.moc"
