// SPDX-License-Identifier: MIT
// The dev server's group lunch sessions end to end: two members vote to a decision while a
// relay client watches the session's channel; outsiders are refused the session and its
// channel.
#include "core/apiclient.h"
#include "core/processuntil.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "tools/devserver/devserverthread.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Turns the outcome of a throwing client call into a number that QCOMPARE can check. The 200 only
// means that nothing was thrown, not that this status was read from an answer. Exceptions other
// than QVNAPIError pass through to the caller.
int statusOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QVNAPIError &error) {
        return error.status();
    }
    return 200;
}

// Bytes that are not a JSON object give an empty string, so a malformed message fails the
// comparison with the expected type instead of crashing the test.
QString typeOf(const QByteArray &message)
{
    return QJsonDocument::fromJson(message).object().value("type").toString();
}

} // namespace

class TestLunchSessions : public QObject
{
    Q_OBJECT
private slots:
    // Qt calls this before each test function, so sessions, votes and relay counters start anew
    // and the tests do not depend on their order.
    void init() { m_server.emplace(); }
    void cleanup()
    {
        // The clients go first, so none of them outlives the server it talks to. References handed
        // out by client() end here.
        m_clients.clear();
        m_server.reset();
    }

    void twoMembersVoteToADecision()
    {
        APIClient &ada = client("u-ada");
        APIClient &grace = client("u-grace");
        const GroupDTO pair = waitForTask(ada.createGroup("Pair", { "u-grace" }));

        const FoodSessionSnapshot started
            = APIClient::decodeSnapshot(waitForTask(ada.startFoodSession(pair.id)));
        const QString id = started.dto.id;
        QCOMPARE(started.dto.status, QStringLiteral("open"));
        QCOMPARE(started.extras.members->size(), 2);
        QCOMPARE(started.extras.recommendation->emptyReason, std::optional<QString>("no_feasible_canteen"));

        RealtimeClient watcher(realtimeHooks(ada));
        QList<QByteArray> messages;
        bool subscribed = false;
        watcher.subscribe(
            QStringLiteral("food:session_") + id, [&](const QByteArray &m) { messages << m; },
            [&] { subscribed = true; });
        // The subscription must stand before the next change is made. Otherwise the join could be
        // published unheard and the count of seven further down would not be reached.
        QVERIFY(processUntil([&] { return subscribed; }));

        // Grace joins the same session; both like the curry, Ada also the quiche.
        QCOMPARE(APIClient::decodeSnapshot(waitForTask(grace.startFoodSession(pair.id))).dto.id, id);
        waitForTask(ada.swipe(id, "d-forum-1", true));
        waitForTask(ada.swipe(id, "d-linde-1", true));
        waitForTask(grace.swipe(id, "d-forum-1", true));
        // The batch names d-forum-1 again, which Grace already liked. That her yes survives shows
        // below, where she is among the top dish's yesUserIds.
        waitForTask(grace.swipeBatch(id, { "d-forum-1", "d-forum-3" })); // keeps grace's earlier yes
        // One member being done is not enough: the session stays open until the second member is
        // done as well, and that call's own snapshot already carries the decision.
        const FoodSessionSnapshot adaDone = waitForTask(ada.markDone(id));
        QCOMPARE(adaDone.dto.status, QStringLiteral("open"));
        QVERIFY(adaDone.extras.me->done);
        QCOMPARE(adaDone.extras.me->likedDishIds, (QList<QString> { "d-forum-1", "d-linde-1" }));

        const FoodSessionSnapshot decided = waitForTask(grace.markDone(id));
        QCOMPARE(decided.dto.status, QStringLiteral("decided"));
        QCOMPARE(decided.extras.decidedBy, std::optional<QString>("u-grace"));
        QCOMPARE(decided.extras.destination->displayName(), std::optional<QString>("Mensa Forum"));
        // A reference into decided, not a copy, so decided has to stay alive while top is used.
        const auto &top = *decided.extras.recommendation->top;
        QCOMPARE(top.canteen->id, QStringLiteral("mensa-forum"));
        QCOMPARE(top.yesUserIds, (std::optional<QList<QString>>({ "u-ada", "u-grace" })));
        QCOMPARE(decided.dto.recommendation->top->kind, std::optional<QString>("unanimous"));
        QCOMPARE(decided.extras.recommendation->runnerUps->size(), 1); // Café Linde, Ada only
        QCOMPARE(decided.dto.recommendation->runnerUps[0].kind, std::optional<QString>("compromise"));

        // Walking data from the query point: straight line × 1.25 at 1.3 m/s.
        const FoodSessionSnapshot near = waitForTask(ada.foodSession(id, NavLonLat { 8.5480, 47.3765 }));
        QCOMPARE(near.extras.recommendation->top->distanceM, std::optional(0.0));
        const auto linde = near.extras.recommendation->runnerUps->at(0);
        QVERIFY(*linde.distanceM > 150 && *linde.distanceM < 200);
        // Metres over metres per second gives seconds, and 60 turns them into minutes: 156 m / 1.3
        // = 120 s = 2 min. The range checked above allows about 1.9 to 2.6 minutes.
        QCOMPARE(*linde.walkMin, *linde.distanceM / 1.3 / 60.0);

        // Every change was published: join, four swipe requests, two done.
        QVERIFY(processUntil([&] { return messages.size() >= 7; }));
        for (const QByteArray &message : std::as_const(messages))
            QCOMPARE(typeOf(message), QStringLiteral("session.updated"));

        // A past lunch now, newest first.
        const QList<FoodLunchDTO> history = waitForTask(grace.lunchHistory(pair.id, 5));
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].id, id);
        QCOMPARE(history[0].result->canteenName, std::optional<QString>("Mensa Forum"));
        // Every yes-voter said yes here: the group page reads it as a match.
        QCOMPARE(history[0].result->kind, std::optional<QString>("match"));

        // A new round moves everyone on the old channel to the new session.
        const FoodSessionSnapshot next = waitForTask(ada.newRound(id));
        QVERIFY(next.dto.id != id);
        // Looks at the newest message only, since updates of the old session come before it in the
        // list. The list already holds at least seven messages here, so last() has an element to
        // return.
        QVERIFY(processUntil([&] { return typeOf(messages.last()) == u"round.new"; }));
        QCOMPARE(
            QJsonDocument::fromJson(messages.last()).object().value("session_id").toString(), next.dto.id);
        QCOMPARE(waitForTask(ada.foodSession(id)).dto.status, QStringLiteral("closed"));
    }

    // Ada is the only member who votes through the client. The hook finishes the others, so her
    // single markDone closes the vote, where the pair above needed two.
    void botsFinishAtOnceThroughTheHook()
    {
        APIClient &ada = client("u-ada");
        const QString id = APIClient::decodeSnapshot(waitForTask(ada.startFoodSession("g-lunch"))).dto.id;
        waitForTask(ada.swipe(id, "d-forum-1", true));
        // Has to come before markDone: the snapshot checked below is the answer to that call, and
        // it would still be open if the others finished later.
        waitForTask(ada.sendJSON(
            "POST", "/__dev/food", QJsonObject { { "bots_act", QJsonObject { { "session_id", id } } } }));
        const FoodSessionSnapshot snapshot = waitForTask(ada.markDone(id));
        QCOMPARE(snapshot.dto.status, QStringLiteral("decided"));
        for (const auto &member : *snapshot.extras.members)
            QVERIFY(member.done);
    }

    void outsidersAreRefused()
    {
        APIClient &ada = client("u-ada");
        APIClient &emmy = client("u-emmy"); // not in the lunch crew
        const QString id = APIClient::decodeSnapshot(waitForTask(ada.startFoodSession("g-lunch"))).dto.id;

        // Reading, voting, history and starting are each tried, because each is a request of its
        // own and has to refuse a non-member by itself.
        QCOMPARE(statusOf([&] { waitForTask(emmy.foodSession(id)); }), 403);
        QCOMPARE(statusOf([&] { waitForTask(emmy.swipe(id, "d-forum-1", true)); }), 403);
        QCOMPARE(statusOf([&] { waitForTask(emmy.lunchHistory("g-lunch", 5)); }), 403);
        QCOMPARE(statusOf([&] { (void)waitForTask(emmy.startFoodSession(QStringLiteral("g-lunch"))); }), 403);

        RealtimeClient outsider(realtimeHooks(emmy));
        const QString channel = QStringLiteral("food:session_") + id;
        outsider.subscribe(channel, [](const QByteArray &) { QFAIL("an outsider got a lunch message"); });
        // Waits until the relay has counted the request. Without this, zero subscribers could just
        // mean that the request had not arrived yet. The refusal then shows as the channel leaving
        // the client's own subscriptions.
        QVERIFY(processUntil([&] { return relay(ada, channel).value("subscribe_requests").toInt() == 1; }));
        QVERIFY(processUntil([&] { return !outsider.subscriptions().contains(channel); }));
        QCOMPARE(relay(ada, channel).value("subscribers").toInt(), 0);
        // publish returns how many subscribers got the message, so 0 confirms on the sending side
        // that the outsider is not on the channel.
        QCOMPARE(m_server->server().publish(channel, "x"), 0);
    }

private:
    // Makes a new signed-in client on each call, even for the same user. The vector holds
    // pointers, so earlier references such as ada stay valid when a later call makes it grow.
    APIClient &client(const char *userId)
    {
        AppConfig config;
        config.baseURL = m_server->baseURL();
        auto api = std::make_unique<APIClient>(config);
        m_server->grantAdmin(*api);
        {
            // The server runs on its own thread and shares this state, so the token is issued
            // under the state's mutex. The block ends the lock right after.
            QMutexLocker lock(&m_server->server().state().mutex);
            api->setToken(m_server->server().state().issueToken(QLatin1String(userId)));
        }
        m_clients.push_back(std::move(api));
        return *m_clients.back();
    }
    // Asks the server for its view of one channel: subscribe_requests counts attempts, subscribers
    // those that were admitted.
    static QJsonObject relay(APIClient &api, const QString &channel)
    {
        return waitForTask(api.getJSON<QJsonObject>("/__dev/relay", { { "channel", channel } }));
    }

    std::optional<DevServerThread> m_server;
    std::vector<std::unique_ptr<APIClient>> m_clients;
};

QTEST_GUILESS_MAIN(TestLunchSessions)
#include "tst_lunchsessions.moc"
