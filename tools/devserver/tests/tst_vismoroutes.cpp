// SPDX-License-Identifier: MIT
// The dev server's location sharing over loopback: sharing targets, the relay of sealed items
// to exactly the users the sender shares with, the inbox and its expiry, and the control
// messages a sharing change or a key upload publishes.
#include "core/apiclient.h"
#include "core/processuntil.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "tools/devserver/devserverthread.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QtTest>
#include <atomic>

using namespace qvn;
using namespace qvn::dev;

namespace {

// A target carries either a user id or a group id, and the other one stays unset. The server
// refuses a target with both, as badBodiesAreRefused checks.
SharingTarget user(const QString &id)
{
    return { id, std::nullopt };
}

SharingTarget group(const QString &id)
{
    return { std::nullopt, id };
}

/// "user:<id>" or "group:<id>" as a target.
QList<SharingTarget> targetsOf(const QStringList &keys)
{
    QList<SharingTarget> targets;
    // The numbers are the lengths of the prefixes: "group:g-lunch" loses six characters and leaves
    // "g-lunch". Anything that does not start with "user:" is taken as a group.
    for (const QString &key : keys)
        targets.append(key.startsWith(u"user:") ? user(key.mid(5)) : group(key.mid(6)));
    return targets;
}

/// A padded Base64 text of 32 bytes, as a published key.
QString key32(char fill)
{
    // 32 bytes give 44 Base64 characters, the last of them a "=". Different fill characters give
    // different keys, so a test can tell whose key came back.
    return QString::fromLatin1(QByteArray(32, fill).toBase64());
}

/// JSON written with single quotes; ITEM stands for one well-formed blob item.
QByteArray body(const char *text)
{
    // ITEM has to be filled in before the quotes are swapped, because its own text uses single
    // quotes as well. A text passed in can't contain an apostrophe, which would turn into a quote.
    return QByteArray(text)
        .replace("ITEM", "{'recipient_device_id':'acct:u-grace','ciphertext_b64':'AAAA'}")
        .replace('\'', '"');
}

// Bytes that are not a JSON object give an empty object, so a later look at a field fails its
// comparison.
QJsonObject messageObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

class TestVismoRoutes : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each starts with a new server, no clients and
    // the same time on the clock.
    void init()
    {
        m_now = 1'000'000'000'000;
        m_server.emplace();
        // The server is already running at this point, so its state is changed only under its
        // mutex. The function reads m_now on each call, which lets a test move the server's time
        // later on.
        QMutexLocker lock(&m_server->server().state().mutex);
        m_server->server().state().vismo.nowMs = [this] { return m_now.load(); };
    }
    void cleanup()
    {
        // Taken down in reverse order of use: the watchers work through the clients' hooks, and
        // the clients talk to the server.
        m_watchers.clear();
        m_clients.clear();
        m_server.reset();
    }

    void sharingReadsBackPerTarget()
    {
        APIClient &ada = client("u-ada");
        waitForTask(ada.setSharing({ user("u-grace"), group("g-lunch") }, true));
        // The second call names only the group, and the user target set before stays on. A call
        // therefore changes the targets it lists and does not replace the whole set.
        waitForTask(ada.setSharing({ group("g-lunch") }, false));
        const SharingDTO answer = waitForTask(ada.sharing());
        QCOMPARE(answer.enabled, std::optional<bool>(true));
        QCOMPARE(answer.targets, std::optional<QList<SharingTarget>>({ user("u-grace") }));
        QCOMPARE(answer.disabledTargets, std::optional<QList<SharingTarget>>({ group("g-lunch") }));
        // Another user's choices are their own.
        QCOMPARE(waitForTask(client("u-grace").sharing()).targets, std::optional(QList<SharingTarget> {}));
    }

    void blobsReachOnlyCurrentRecipients_data()
    {
        QTest::addColumn<QStringList>("targetKeys");
        QTest::addColumn<QStringList>("reached");
        // g-lunch (seed): ada, grace, linus.
        QTest::newRow("user target") << QStringList { "user:u-grace" } << QStringList { "u-grace" };
        QTest::newRow("group target reaches its members")
            << QStringList { "group:g-lunch" } << QStringList { "u-grace", "u-linus" };
        QTest::newRow("no target") << QStringList {} << QStringList {};
    }
    void blobsReachOnlyCurrentRecipients()
    {
        QFETCH(QStringList, targetKeys);
        QFETCH(QStringList, reached);
        const QList<SharingTarget> targets = targetsOf(targetKeys);
        APIClient &ada = client("u-ada");
        // Registers a device so that "dev-grace" leads to Grace. The other two users are addressed
        // through their account form, "acct:" and the user id, which needs no registered key here.
        waitForTask(client("u-grace").putDeviceKey(
            { "dev-grace", key32('g'), QString::fromLatin1(QByteArray(64, 's').toBase64()) }));
        if (!targets.isEmpty())
            waitForTask(ada.setSharing(targets, true));
        // The same four items are sent in every row, so only the sharing targets decide who gets
        // one. The last item names a device that nobody registered.
        const QByteArray answer = waitForTask(ada.sendJSON("POST", "/api/vismo/blobs",
            BlobsBody { { { "dev-grace", "AAAA" }, { "acct:u-linus", "BBBB" }, { "acct:u-emmy", "CCCC" },
                { "dev-unknown", "DDDD" } } }));
        // Items that reach nobody are left out of the count without failing the request. With the
        // group target two of the four are accepted, those for Grace and Linus.
        QCOMPARE(messageObject(answer).value("accepted").toInt(), reached.size());
        for (const QString id : { "u-grace", "u-linus", "u-emmy" }) {
            const QList<InboxItemDTO> inbox = waitForTask(client(id).inbox());
            QCOMPARE(inbox.size(), reached.contains(id) ? 1 : 0);
            if (!inbox.isEmpty())
                QCOMPARE(inbox.first().senderUserId, std::optional<QString>("u-ada"));
        }
    }

    void groupTargetOfANonMemberReachesNobody()
    {
        APIClient &emmy = client("u-emmy");
        // The server accepts the target although Emmy is not a member of g-lunch. The membership
        // matters when items are handed out, where the group then yields no recipient.
        waitForTask(emmy.setSharing({ group("g-lunch") }, true));
        waitForTask(emmy.postBlobs({ { "acct:u-grace", "AAAA" } }));
        QCOMPARE(waitForTask(client("u-grace").inbox()).size(), 0);
    }

    void senderComesFromTheSession()
    {
        APIClient &ada = client("u-ada");
        waitForTask(ada.setSharing({ user("u-grace") }, true));
        // Written as raw JSON to add a sender that differs from the signed-in user. The item is
        // delivered all the same, under the name of the user whose token came with the request.
        waitForTask(ada.sendJSON("POST", "/api/vismo/blobs",
            QJsonObject { { "items",
                QJsonArray { QJsonObject { { "recipient_device_id", "acct:u-grace" },
                    { "ciphertext_b64", "AAAA" }, { "sender_user_id", "u-linus" } } } } }));
        // value(0) gives a default item for an empty inbox, so a lost item fails the comparison
        // instead of reading out of range.
        QCOMPARE(
            waitForTask(client("u-grace").inbox()).value(0).senderUserId, std::optional<QString>("u-ada"));
    }

    void relayPublishesItemsAndControlMessages()
    {
        APIClient &ada = client("u-ada");
        APIClient &grace = client("u-grace");
        // Both subscriptions are confirmed before anything is shared, so the counts below cover
        // every message of the test. Turning sharing on publishes nothing to Grace: her first
        // message is the item.
        QList<QJsonObject> &toGrace = watch(grace, "vismo:#u-grace");
        QList<QJsonObject> &toAda = watch(ada, "vismo:#u-ada");
        waitForTask(ada.setSharing({ user("u-grace") }, true));
        waitForTask(grace.setSharing({ user("u-ada") }, true));

        waitForTask(ada.postBlobs({ { "acct:u-grace", "AAAA" } }));
        QVERIFY(processUntil([&] { return toGrace.size() == 1; }));
        QCOMPARE(toGrace[0].value("sender_user_id").toString(), QStringLiteral("u-ada"));
        QCOMPARE(toGrace[0].value("ciphertext_b64").toString(), QStringLiteral("AAAA"));
        QVERIFY(toGrace[0].contains("created_at"));

        // Grace's new key concerns Ada, who shares with her; nobody else is told.
        waitForTask(grace.putDeviceKey(
            { "dev-grace", key32('g'), QString::fromLatin1(QByteArray(64, 's').toBase64()) }));
        QVERIFY(processUntil([&] { return !toAda.isEmpty(); }));
        // Compares the whole object, so an additional field in the control message would fail as
        // well.
        QCOMPARE(toAda[0], (QJsonObject { { "type", "keys_changed" }, { "user_id", "u-grace" } }));

        // Switching the target off makes Grace drop Ada's marker.
        waitForTask(ada.setSharing({ user("u-grace") }, false));
        QVERIFY(processUntil([&] { return toGrace.size() == 2; }));
        QCOMPARE(toGrace[1], (QJsonObject { { "type", "vanish" }, { "sender_user_id", "u-ada" } }));
        QCOMPARE(toAda.size(), 1);
    }

    void vanishOnlyWhenNoTargetReachesAnyMore()
    {
        APIClient &ada = client("u-ada");
        QList<QJsonObject> &toGrace = watch(client("u-grace"), "vismo:#u-grace");
        waitForTask(ada.setSharing({ user("u-grace"), group("g-lunch") }, true));
        waitForTask(ada.setSharing({ user("u-grace") }, false)); // the group still reaches her
        // This item also marks a point in time. Had switching off the user target published a
        // vanish message, that would come first in the list; finding the item at index 0 shows
        // that there was none.
        waitForTask(ada.postBlobs({ { "acct:u-grace", "AAAA" } }));
        waitForTask(ada.setSharing({ group("g-lunch") }, false));
        QVERIFY(processUntil([&] { return toGrace.size() == 2; }));
        QCOMPARE(toGrace[0].value("ciphertext_b64").toString(), QStringLiteral("AAAA"));
        QCOMPARE(toGrace[1].value("type").toString(), QStringLiteral("vanish"));
    }

    void accountKeyListedFirst()
    {
        APIClient &grace = client("u-grace");
        waitForTask(grace.putDeviceKey(
            { "dev-grace", key32('g'), QString::fromLatin1(QByteArray(64, 's').toBase64()) }));
        // Stored after the device key yet expected before it, so the order of the list does not
        // follow the order of the uploads.
        waitForTask(grace.putAccountKey({ key32('a'), { 1, "xchacha", "AAAA", "BBBB" }, false }));
        const QList<DeviceKeyDTO> keys = waitForTask(client("u-ada").deviceKeys("u-grace"));
        QCOMPARE(keys, (QList<DeviceKeyDTO> { { "acct:u-grace", key32('a') }, { "dev-grace", key32('g') } }));
    }

    void inboxKeepsItemsFor900Seconds_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<int>("kept");
        // The limit itself still counts as kept: 900,000 ms is the last age at which the item is
        // returned, and one millisecond more deletes it.
        QTest::newRow("900 s: kept") << qint64(900'000) << 1;
        QTest::newRow("900.001 s: deleted") << qint64(900'001) << 0;
    }
    void inboxKeepsItemsFor900Seconds()
    {
        QFETCH(qint64, ageMs);
        QFETCH(int, kept);
        waitForTask(client("u-ada").setSharing({ user("u-grace") }, true));
        waitForTask(client("u-ada").postBlobs({ { "acct:u-grace", "AAAA" } }));
        // Moves the server's clock through m_now, so the test needs no real waiting.
        m_now += ageMs;
        QCOMPARE(waitForTask(client("u-grace").inbox()).size(), kept);
        m_now -= ageMs; // deleted means gone, not hidden
        QCOMPARE(waitForTask(client("u-grace").inbox()).size(), kept);
    }

    void badBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const QString blobs = QStringLiteral("/api/vismo/blobs");
        const QString sharing = QStringLiteral("/api/vismo/sharing");
        QTest::newRow("blobs: not JSON") << QByteArray("POST") << blobs << body("{'items'");
        QTest::newRow("blobs: array body") << QByteArray("POST") << blobs << body("[ITEM]");
        QTest::newRow("blobs: items not a list") << QByteArray("POST") << blobs << body("{'items':{}}");
        // The good item must not be delivered either; one bad item refuses the whole body, as the
        // check of Grace's inbox confirms.
        QTest::newRow("blobs: one bad item among good") << QByteArray(
            "POST") << blobs << body("{'items':[ITEM,{'recipient_device_id':7,'ciphertext_b64':'AAAA'}]}");
        QTest::newRow("blobs: ciphertext not Base64")
            << QByteArray("POST") << blobs
            << body("{'items':[{'recipient_device_id':'acct:u-grace','ciphertext_b64':'**'}]}");
        // The body is well formed apart from its size: the padding alone is 1,048,576 bytes. The
        // replacement is case-sensitive, so the lower-case key "pad" stays as it is.
        QTest::newRow("blobs: over 1 MB")
            << QByteArray("POST") << blobs
            << body("{'items':[ITEM],'pad':'PAD'}").replace("PAD", QByteArray(1024 * 1024, 'x'));
        QTest::newRow("sharing: enabled missing")
            << QByteArray("PUT") << sharing << body("{'targets':[{'user_id':'u-grace'}]}");
        QTest::newRow("sharing: target with both ids")
            << QByteArray("PUT") << sharing
            << body("{'targets':[{'user_id':'u-grace','group_id':'g-lunch'}],'enabled':true}");
        QTest::newRow("sharing: target id not a string")
            << QByteArray("PUT") << sharing << body("{'targets':[{'user_id':3}],'enabled':true}");
    }
    void badBodiesAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        APIClient &ada = client("u-ada");
        // Sharing with Grace is on beforehand, so a wrongly accepted item would show up in her
        // inbox. It also gives the sharing rows a known state that a refused change must leave
        // alone.
        waitForTask(ada.setSharing({ user("u-grace") }, true));
        // The raw request sends the bytes unchanged, broken JSON included, and hands back the
        // status, so that a refusal can be examined directly.
        const APIClient::Response answer
            = waitForTask(ada.rawRequest(method, path, body, { { "Content-Type", "application/json" } }));
        QCOMPARE(answer.status, 400);
        QVERIFY(!messageObject(answer.body).value("detail").toString().isEmpty());
        QCOMPARE(waitForTask(client("u-grace").inbox()).size(), 0);
        QCOMPARE(
            waitForTask(ada.sharing()).targets, std::optional<QList<SharingTarget>>({ user("u-grace") }));
    }

    void droppedRelayLeavesTheInbox()
    {
        APIClient &grace = client("u-grace");
        QList<QJsonObject> &toGrace = watch(grace, "vismo:#u-grace");
        // Comes after watch(), which has waited for the confirmation, so there is a live
        // subscription to cut. The count of 0 then shows that it is gone before anything is
        // posted.
        waitForTask(grace.sendJSON("POST", "/__dev/relay/drop", QJsonObject { { "down", true } }));
        QCOMPARE(relayedTo("u-grace"), 0);
        waitForTask(client("u-ada").setSharing({ user("u-grace") }, true));
        waitForTask(client("u-ada").postBlobs({ { "acct:u-grace", "AAAA" } }));
        QCOMPARE(waitForTask(grace.inbox()).size(), 1); // the inbox still has it
        QVERIFY(toGrace.isEmpty());
    }

private:
    APIClient &client(const char *userId) { return client(QLatin1String(userId)); }
    APIClient &client(const QString &userId)
    {
        // One client per user and test, so repeated calls share one token and the returned
        // references stay valid: the map holds pointers, and adding users does not move the
        // clients.
        if (auto it = m_clients.find(userId); it != m_clients.end())
            return *it->second;
        AppConfig config;
        config.baseURL = m_server->baseURL();
        auto api = std::make_unique<APIClient>(config);
        // Lets the client use the /__dev/ routes, which droppedRelayLeavesTheInbox and relayedTo()
        // call.
        m_server->grantAdmin(*api);
        {
            QMutexLocker lock(&m_server->server().state().mutex);
            api->setToken(m_server->server().state().issueToken(userId));
        }
        return *m_clients.emplace(userId, std::move(api)).first->second;
    }

    /// Collects the channel's messages into the returned list (which stays valid while the test
    /// runs); returns once the subscription is confirmed.
    QList<QJsonObject> &watch(APIClient &api, const QString &channel)
    {
        auto watcher = std::make_unique<RealtimeClient>(realtimeHooks(api));
        // The callback and the entry in m_watchers share the list on the heap. Growing the vector
        // moves only the pointers, so references returned earlier stay valid.
        auto messages = std::make_shared<QList<QJsonObject>>();
        bool subscribed = false;
        watcher->subscribe(
            channel, [messages](const QByteArray &m) { messages->append(messageObject(m)); },
            [&] { subscribed = true; });
        // QVERIFY contains a plain return, which a function that returns a reference can't have.
        // Inside the lambda it only leaves the lambda: the failure is recorded, and watch()
        // carries on.
        [&] { QVERIFY(processUntil([&] { return subscribed; })); }();
        m_watchers.push_back({ std::move(watcher), messages });
        return *messages;
    }

    /// Subscribers of the user's location channel.
    int relayedTo(const QString &userId)
    {
        return waitForTask(client("u-ada").getJSON<QJsonObject>(
                               "/__dev/relay", { { "channel", QStringLiteral("vismo:#") + userId } }))
            .value("subscribers")
            .toInt();
    }

    // Keeps a subscription alive together with its list for the rest of the test; cleanup() ends
    // both.
    struct Watcher
    {
        std::unique_ptr<RealtimeClient> client;
        std::shared_ptr<QList<QJsonObject>> messages;
    };

    // Atomic because the test changes it while the running server may read it through nowMs.
    std::atomic<qint64> m_now { 0 };
    // Optional so that init() can build a new server for each test. The members below it depend on
    // it and are destroyed before it, in the same order as in cleanup().
    std::optional<DevServerThread> m_server;
    std::map<QString, std::unique_ptr<APIClient>> m_clients;
    std::vector<Watcher> m_watchers;
};

QTEST_GUILESS_MAIN(TestVismoRoutes)
#include "tst_vismoroutes.moc"
