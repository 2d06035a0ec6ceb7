// SPDX-License-Identifier: MIT
// Two users against the dev server over loopback: Ada shares with Grace, whose sharing service
// sees Ada's sealed positions over the relay, and from the inbox while the relay is away.
#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/bracketingtranslator.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/crypto/base64.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/crypto/x25519privatekey.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "sharing/vismoplaintextcodec.h"
#include "tools/devserver/devserverthread.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

template <typename T> T run(QCoro::Task<T> task)
{
    return waitForTask(std::move(task));
}

MyLocation here(double at, double north = 0)
{
    MyLocation location;
    location.lon = 13.4;
    location.lat = 52.5 + north;
    location.levelId = QStringLiteral("HB-1");
    location.building = QStringLiteral("HB");
    location.accuracyM = 4;
    location.timestamp = at;
    return location;
}

QList<dev::DevVismo::Item> inboxOf(dev::DevServerThread &server, const char *userId)
{
    QMutexLocker lock(&server.server().state().mutex);
    return server.server().state().vismo.inbox.value(QString::fromLatin1(userId));
}

/// Makes the server answer sharing updates with `status`: the next `count` of them, or every
/// one when `count` is -1. Returns the faults set, for a test that changes them later.
dev::DevFaults failSharingUpdates(dev::DevServerThread &server, int status, int count)
{
    dev::DevFaults faults;
    faults.errorStatus = status;
    faults.count = count;
    faults.pathPrefix = QStringLiteral("/api/vismo/sharing");
    server.server().setFaults(faults);
    return faults;
}

/// The recipient's items opened with its device key, as JSON objects, in inbox order.
QList<QJsonObject> openAll(dev::DevServerThread &server, const char *userId, const VismoKeys &keys)
{
    QList<QJsonObject> opened;
    for (const dev::DevVismo::Item &item : inboxOf(server, userId)) {
        const auto bytes = VismoCrypto::open(item.ciphertextB64, keys.agreement());
        if (bytes.ok())
            opened << QJsonDocument::fromJson(bytes.value()).object();
    }
    return opened;
}

/// One phone signed in as `userId` against a running dev server, its service not started yet.
struct Phone
{
    Phone(dev::DevServerThread &server, const QString &userId)
        : server(server)
        , api(configFor(server))
        , realtime(realtimeHooks(api))
        , keys(loadKeys(store))
        , settings(dir.filePath(QStringLiteral("settings.ini")))
        , app(api, settings, realtime, feedback, AppServices {})
    {
        server.grantAdmin(api);
        {
            QMutexLocker lock(&server.server().state().mutex);
            api.setToken(server.server().state().issueToken(userId));
        }
        MeDTO me;
        me.id = userId;
        app.setMe(me);
        service = std::make_unique<VismoService>(
            VismoServiceDeps { clock, keys, store, notifications, settings, own });
    }
    ~Phone() { service->stop(); }

    /// The app ends without a sign-out and starts again on the same settings.
    void relaunch()
    {
        service.reset();
        service = std::make_unique<VismoService>(
            VismoServiceDeps { clock, keys, store, notifications, settings, own });
    }
    /// Signs out (the service stops) and `userId` signs in on the same phone.
    void switchUser(const QString &userId)
    {
        service->stop();
        {
            QMutexLocker lock(&server.server().state().mutex);
            api.setToken(server.server().state().issueToken(userId));
        }
        MeDTO me;
        me.id = userId;
        app.setMe(me);
    }

    static AppConfig configFor(dev::DevServerThread &server)
    {
        AppConfig config;
        config.baseURL = server.baseURL();
        return config;
    }
    static VismoKeys loadKeys(MemoryKeychainStore &store) { return VismoKeys::load(store).value(); }
    [[nodiscard]] int requests(const char *path) const
    {
        return server.server().requestCountsByPath().value(QString::fromLatin1(path));
    }
    /// The owner's targets on the server: "user:<id>=1" or "group:<id>=0", sorted.
    [[nodiscard]] QString serverTargets(const QString &owner) const
    {
        QMutexLocker lock(&server.server().state().mutex);
        QStringList out;
        const QMap<QString, bool> chosen = server.server().state().vismo.targets.value(owner);
        for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
            out << it.key() + u'=' + (it.value() ? u'1' : u'0');
        return out.join(u' ');
    }

    dev::DevServerThread &server;
    QTemporaryDir dir;
    ManualClock clock { double(QDateTime::currentSecsSinceEpoch()) };
    MemoryKeychainStore store;
    APIClient api;
    RealtimeClient realtime;
    VismoKeys keys;
    AppSettings settings;
    RecordingFeedback feedback;
    RecordingNotifications notifications;
    testing::ScriptedOwnPosition own;
    AppModel app;
    std::unique_ptr<VismoService> service;
};

} // namespace

class TestVismoServiceServer : public QObject
{
    Q_OBJECT
private slots:
    void pushes_data()
    {
        QTest::addColumn<QString>("steps"); // "on", "off", "+u:<id>", "-u:<id>", "+g:<id>"
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("targets");
        QTest::newRow("master switch with nothing chosen: nothing sent") << "on off" << 0 << "";
        QTest::newRow("friend on while the master is off: enabled false")
            << "+u:u-grace" << 1 << "user:u-grace=0";
        QTest::newRow("friend on, then the master on: the whole state")
            << "+u:u-grace +g:g-lunch on" << 3 << "group:g-lunch=1 user:u-grace=1";
        QTest::newRow("friend off while the master is on: only that friend, off")
            << "+u:u-grace +u:u-linus on -u:u-grace" << 4 << "user:u-grace=0 user:u-linus=1";
    }
    void pushes()
    {
        QFETCH(QString, steps);
        QFETCH(int, puts);
        QFETCH(QString, targets);
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.requests("/api/vismo/sharing") == 1; })); // the start's query
        for (const QString &step : steps.split(u' ')) {
            if (step == u"on" || step == u"off")
                ada.service->setSharingEnabled(step == u"on");
            else if (step.mid(1, 2) == u"u:")
                ada.service->setShareWithUser(step.mid(3), step.startsWith(u'+'));
            else
                ada.service->setShareWithGroup(step.mid(3), step.startsWith(u'+'));
        }
        // The server counts a request once its handler has run: the targets can show before
        // the last put is counted.
        QVERIFY(processUntil([&] {
            return ada.serverTargets("u-ada") == targets && ada.requests("/api/vismo/sharing") >= 1 + puts;
        }));
        QCOMPARE(ada.requests("/api/vismo/sharing"), 1 + puts);
        QCOMPARE(ada.service->lastError(), QString());
    }

    /// Switches made quickly one after another reach the server one at a time, in order: side
    /// by side, the switch-off could arrive before the switch-on and leave the friend shared.
    void pushesGoOneAtATimeInOrder()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.requests("/api/vismo/sharing") == 1; }));
        server.server().holdAnswers(QStringLiteral("/api/vismo/sharing"));
        ada.service->setShareWithUser(QStringLiteral("u-grace"), true);
        ada.service->setShareWithUser(QStringLiteral("u-linus"), true);
        ada.service->setSharingEnabled(true);
        ada.service->setShareWithUser(QStringLiteral("u-grace"), false);
        // Each push names these friends, in the order the switches were made. (A query the
        // service makes meanwhile is let through.)
        const QList<QStringList> order
            = { { "u-grace" }, { "u-linus" }, { "u-grace", "u-linus" }, { "u-grace" } };
        for (const QStringList &friends : order) {
            QList<dev::DevHeldAnswer> pushes;
            QVERIFY(processUntil([&] {
                pushes.clear();
                for (const dev::DevHeldAnswer &held : server.server().heldAnswers()) {
                    if (held.method == "GET")
                        server.server().releaseAnswer(held.id);
                    else
                        pushes.append(held);
                }
                return !pushes.isEmpty();
            }));
            QCOMPARE(pushes.size(), 1); // the next push waits for this answer
            for (const char *id : { "u-grace", "u-linus" })
                QCOMPARE(pushes.front().requestBody.contains(id), friends.contains(QLatin1String(id)));
            QVERIFY(server.server().releaseAnswer(pushes.front().id));
        }
        server.server().stopHolding();
        server.server().releaseHeld();
        QVERIFY(processUntil([&] { return ada.serverTargets("u-ada") == u"user:u-grace=0 user:u-linus=1"; }));
        QCOMPARE(ada.service->lastError(), QString());
    }

    /// A switch-off the server did not take stays in the journal: after a restart the server's
    /// older answer does not switch the friend on again, and the change goes out once more.
    void failedSwitchOffSurvivesARestart()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        Phone linus(server, QStringLiteral("u-linus"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(linus.api.putDeviceKey(*linus.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt },
                                   SharingTarget { QStringLiteral("u-linus"), std::nullopt } },
            true));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.service->sharedUserIds().size() == 2; }));
        failSharingUpdates(server, 503, 1);
        ada.service->setShareWithUser(QStringLiteral("u-grace"), false);
        QVERIFY(processUntil([&] { return !ada.service->lastError().isEmpty(); }));

        ada.relaunch();
        ada.own.setCurrent(here(ada.clock.now()));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return !openAll(server, "u-linus", linus.keys).isEmpty(); }));
        QCOMPARE(ada.service->sharedUserIds(), QStringList { "u-linus" });
        QVERIFY(processUntil([&] { return ada.serverTargets("u-ada") == u"user:u-grace=0 user:u-linus=1"; }));
        QCOMPARE(inboxOf(server, "u-grace").size(), 0);
    }

    /// A change that fails is tried again on the clock, after 2 s, then 4 s, while signed in;
    /// once the server has it, the journal is empty.
    void failedChangeIsRetriedWithBackOff()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        ada.service->start(ada.app);
        // Started, the start's query answered: the fault below is for the change alone.
        QVERIFY(processUntil([&] { return ada.own.campusSharing().has_value(); }));
        dev::DevFaults faults;
        faults.errorStatus = 503;
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/vismo/sharing");
        faults.errorBody = R"({"detail":"Sharing is paused for a moment."})";
        server.server().setFaults(faults);
        ada.service->setShareWithUser(QStringLiteral("u-grace"), true);
        QVERIFY(processUntil([&] { return !ada.service->lastError().isEmpty(); }));
        const QString first = ada.service->lastError();
        QCOMPARE(first, QStringLiteral("Sharing is paused for a moment."));
        // The second try fails differently, so its answer can be told from the first; a bare
        // status reads as a sentence too, never as its number.
        faults.errorStatus = 500;
        faults.errorBody = {};
        server.server().setFaults(faults);
        const auto tries = [&] { return ada.requests("/api/vismo/sharing") - 1; };
        ada.clock.advance(1.9);
        run(ada.api.friends()); // a round trip behind any try the advance made
        QCOMPARE(tries(), 1);
        ada.clock.advance(0.1);
        QVERIFY(processUntil([&] { return ada.service->lastError() != first; }));
        QCOMPARE(ada.service->lastError(), QStringLiteral("Couldn't save who sees you."));
        QCOMPARE(tries(), 2);
        ada.clock.advance(3.9);
        run(ada.api.friends());
        QCOMPARE(tries(), 2);
        ada.clock.advance(0.1);
        QVERIFY(processUntil([&] { return ada.service->lastError().isEmpty(); }));
        QCOMPARE(tries(), 3);
        QCOMPARE(ada.serverTargets("u-ada"), QStringLiteral("user:u-grace=0"));
        QVERIFY(!ada.settings.contains(QStringLiteral("qvn.vismo.pending")));
    }

    /// Keys of one friend are on their way when another friend is switched off (and the server
    /// does not hear of it): the send that was under way reaches nobody, the next one only the
    /// friend still chosen.
    void friendSwitchedOffDuringAKeyFetchGetsNothing()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        Phone linus(server, QStringLiteral("u-linus"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(linus.api.putDeviceKey(*linus.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt },
                                   SharingTarget { QStringLiteral("u-linus"), std::nullopt } },
            true));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.own.campusSharing() == std::optional(true); }));
        server.server().holdAnswers(QStringLiteral("/api/keys/users/"));
        ada.own.setCurrent(here(ada.clock.now()));
        QVERIFY(processUntil([&] { return server.server().heldCount() == 1; })); // Grace's keys
        failSharingUpdates(server, 503, -1);
        ada.service->setShareWithUser(QStringLiteral("u-linus"), false);
        server.server().stopHolding();
        server.server().releaseHeld();
        QVERIFY(processUntil([&] { return !openAll(server, "u-grace", grace.keys).isEmpty(); }));
        QCOMPARE(inboxOf(server, "u-linus").size(), 0);
        QCOMPARE(ada.serverTargets("u-ada"),
            QStringLiteral("user:u-grace=1 user:u-linus=1")); // the server still shares
    }

    /// Ada signs out while her change waits in the journal and her send waits for keys; Linus
    /// signs in on the same phone. Nothing of Ada's goes out under his session: neither her
    /// change nor her position.
    void anotherUsersSignInPostsNothingOfTheFirst()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        Phone linus(server, QStringLiteral("u-linus"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        run(linus.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.own.campusSharing() == std::optional(true); }));
        failSharingUpdates(server, 503, 1);
        ada.service->setShareWithUser(QStringLiteral("u-emmy"), true);
        QVERIFY(processUntil([&] { return !ada.service->lastError().isEmpty(); }));
        server.server().holdAnswers(QStringLiteral("/api/keys/users/"));
        ada.own.setCurrent(here(ada.clock.now()));
        QVERIFY(processUntil([&] { return server.server().heldCount() == 1; }));

        ada.switchUser(QStringLiteral("u-linus"));
        ada.own.setCurrent(here(ada.clock.now(), 0.25));
        ada.service->start(ada.app);
        server.server().stopHolding();
        server.server().releaseHeld();
        const auto lats = [&] {
            QList<double> found;
            for (const QJsonObject &opened : openAll(server, "u-grace", grace.keys)) {
                if (opened.contains(u"lat"))
                    found << opened["lat"].toDouble();
            }
            return found;
        };
        QVERIFY(processUntil([&] { return lats().contains(52.75); }));
        QCOMPARE(lats(), QList<double> { 52.75 });
        ada.clock.advance(600); // long past any retry of Ada's change
        QCoreApplication::processEvents();
        QCOMPARE(ada.serverTargets("u-linus"), QStringLiteral("user:u-grace=1"));
        QCOMPARE(ada.serverTargets("u-ada"), QStringLiteral("user:u-grace=1"));
    }

    /// The app model runs the service: its start after a sign-in starts it, with the opt-in the
    /// onboarding made before (which the server, knowing no target yet, does not undo), and
    /// sign-out stops it.
    void appModelStartsItAtSignInAndStopsItAtSignOut()
    {
        dev::DevServerThread server;
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        QTemporaryDir dir;
        ManualClock clock { double(QDateTime::currentSecsSinceEpoch()) };
        MemoryKeychainStore store;
        const VismoKeys keys = VismoKeys::load(store).value();
        APIClient api(Phone::configFor(server));
        RealtimeClient realtime(realtimeHooks(api));
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        RecordingFeedback feedback;
        RecordingNotifications notifications;
        testing::ScriptedOwnPosition own;
        const auto vismo = std::make_shared<VismoService>(
            VismoServiceDeps { clock, keys, store, notifications, settings, own });
        AppServices services;
        services.sharing = vismo;
        services.friendLocations = vismo;
        AppModel app(api, settings, realtime, feedback, services);
        {
            QMutexLocker lock(&server.server().state().mutex);
            api.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        }
        app.vismo().setSharingEnabled(true); // the onboarding's "Share with friends"
        run(app.startServices());
        QVERIFY(processUntil([&] { return server.server().publish("vismo:#u-ada", "[]") == 1; }));
        QVERIFY(processUntil([&] { return own.campusSharing().has_value(); }));
        QCOMPARE(own.campusSharing(), std::optional(true));
        QVERIFY(vismo->sharingEnabled());
        QCOMPARE(server.server().requests(QStringLiteral("/api/vismo/sharing")), 1);

        app.signOut(false);
        QCOMPARE(own.campusSharing(), std::optional(false));
        QVERIFY(settings.boolValue(QStringLiteral("qvn.vismo.enabled"), false)); // kept for her
    }

    void serverAnswerIsNotPushedBack()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.service->sharingEnabled(); }));
        QCOMPARE(ada.service->sharedUserIds(), QStringList { "u-grace" });
        QCOMPARE(ada.own.campusSharing(), std::optional(true));
        // A push-back would have been sent before this query, which is answered after it.
        run(ada.api.sharing());
        QCOMPARE(ada.requests("/api/vismo/sharing"), 3); // the test's update and two queries
    }

    void startTwiceRunsOneSessionAndStopStartRepublishes()
    {
        dev::DevServerThread server;
        Phone grace(server, QStringLiteral("u-grace"));
        grace.service->start(grace.app);
        QVERIFY(processUntil([&] { return grace.realtime.isConnected(); }));
        grace.service->start(grace.app);
        QVERIFY(processUntil([&] { return grace.requests("/api/vismo/sharing") == 2; }));
        QCOMPARE(grace.requests("/api/keys/devices"), 1);
        QVERIFY(processUntil([&] { return server.server().publish("vismo:#u-grace", "[]") == 1; }));

        run(grace.api.sendJSON("POST", "/__dev/relay/drop", QJsonObject { { "down", true } }));
        QVERIFY(processUntil([&] { return !grace.realtime.isConnected(); }));
        const int polls = grace.requests("/api/vismo/inbox");
        grace.clock.advance(15);
        QVERIFY(processUntil([&] { return grace.requests("/api/vismo/inbox") > polls; }));
        QCoreApplication::processEvents();
        QCOMPARE(grace.requests("/api/vismo/inbox"), polls + 1); // one loop

        grace.service->stop();
        grace.service->start(grace.app);
        QVERIFY(processUntil([&] { return grace.requests("/api/keys/devices") == 2; }));
    }

    void accountKeyMeansNoDevicePublication()
    {
        dev::DevServerThread server;
        Phone grace(server, QStringLiteral("u-grace"));
        QVERIFY(grace.store
                    .write(QByteArray(32, '\x24'), QStringLiteral("qvn.vismo.account.u-grace"),
                        KeychainAccessibility::AfterFirstUnlock)
                    .ok());
        grace.service->start(grace.app);
        QVERIFY(processUntil([&] { return grace.requests("/api/vismo/sharing") == 1; }));
        QCOMPARE(grace.requests("/api/keys/devices"), 0);
    }

    void sendsArrivalFirstWithExactKeys()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { std::nullopt, QStringLiteral("g-lunch") } }, true));
        run(ada.app.refreshSocial()); // the group, with Ada among its members
        ada.own.setCurrent(here(ada.clock.now() + 30)); // dated ahead: stamped now
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return inboxOf(server, "u-grace").size() == 2; }));
        const QList<QJsonObject> opened = openAll(server, "u-grace", grace.keys);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].keys(), QStringList({ "building", "event", "ts" }));
        QCOMPARE(opened[0]["event"].toString(), "arrived");
        QCOMPARE(opened[1].keys(),
            QStringList({ "accuracy_m", "building", "lat", "level_id", "lon", "pose_id", "ts" }));
        QCOMPARE(opened[1]["ts"].toDouble(), ada.clock.now());
        QCOMPARE(ada.requests("/api/keys/users/u-ada"), 0); // never her own recipient
        QVERIFY(processUntil([&] { return ada.service->lastSentAt().isValid(); }));
        QCOMPARE(ada.service->lastSentAt().toSecsSinceEpoch(), qint64(ada.clock.now()));

        // New keys of a recipient: fetched again and sent to at once, with no new position.
        // Connected is not yet subscribed: the message goes out once the relay has a listener.
        const int fetched = ada.requests("/api/keys/users/u-grace");
        QVERIFY(processUntil([&] {
            return server.server().publish("vismo:#u-ada", R"({"type":"keys_changed","user_id":"u-grace"})")
                == 1;
        }));
        QVERIFY(processUntil([&] { return ada.requests("/api/keys/users/u-grace") == fetched + 1; }));
    }

    void failedUploadIsReportedAndRetried()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        dev::DevFaults faults;
        faults.errorStatus = 500;
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/vismo/blobs");
        server.server().setFaults(faults);
        ada.own.setCurrent(here(ada.clock.now()));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return !ada.service->lastError().isEmpty(); }));
        QVERIFY(!ada.service->lastSentAt().isValid());
        ada.clock.advance(1); // same position: only the reset policy lets it go out again
        QVERIFY(processUntil([&] { return ada.service->lastSentAt().isValid(); }));
        QCOMPARE(ada.service->lastError(), QString());
        QCOMPARE(openAll(server, "u-grace", grace.keys).first()["event"].toString(), "arrived");
    }

    void staleOwnPositionIsNotSent_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("firstSentNorth");
        QTest::newRow("119 s old: sent") << 119.0 << 0.0;
        QTest::newRow("120 s old: not sent") << 120.0 << 0.001;
    }
    void staleOwnPositionIsNotSent()
    {
        QFETCH(double, age);
        QFETCH(double, firstSentNorth);
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        ada.own.setCurrent(here(ada.clock.now() - age));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.service->sharingEnabled(); }));
        ada.clock.advance(1);
        ada.own.setCurrent(here(ada.clock.now(), 0.001));
        QVERIFY(processUntil([&] { return !inboxOf(server, "u-grace").isEmpty(); }));
        const QList<QJsonObject> opened = openAll(server, "u-grace", grace.keys);
        QVERIFY(opened.size() >= 2); // the first upload: the arrival, then the position
        QCOMPARE(opened[1]["lat"].toDouble(), 52.5 + firstSentNorth);
    }

    void backgroundSamplesAreJudgedOnce_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<double>("loopPeriod");
        QTest::addColumn<double>("firstSentNorth");
        // After a failed upload the policy lets the next decision through. In the foreground
        // the next loop tick decides and sends the old position again; in the background the
        // loop tick brings no new sample and decides nothing, so the next sample goes out.
        QTest::newRow("foreground: every tick decides") << false << 1.0 << 0.0;
        QTest::newRow("background: one decision per sample") << true << 15.0 << 0.001;
    }
    void backgroundSamplesAreJudgedOnce()
    {
        QFETCH(bool, background);
        QFETCH(double, loopPeriod);
        QFETCH(double, firstSentNorth);
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        dev::DevFaults faults;
        faults.errorStatus = 500;
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/vismo/blobs");
        server.server().setFaults(faults);
        ada.own.setBackgroundSampling(background);
        ada.own.setCurrent(here(ada.clock.now()));
        ada.own.endBurst();
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return !ada.service->lastError().isEmpty(); }));
        ada.clock.advance(loopPeriod);
        ada.own.setCurrent(here(ada.clock.now(), 0.001));
        ada.own.endBurst();
        QVERIFY(processUntil([&] { return openAll(server, "u-grace", grace.keys).size() >= 2; }));
        const QList<QJsonObject> opened = openAll(server, "u-grace", grace.keys);
        QCOMPARE(opened[1]["lat"].toDouble(), 52.5 + firstSentNorth);
    }

    void aDecisionDuringASendTicksOnceMoreAfterIt()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.service->sharingEnabled(); }));
        ada.own.setCurrent(here(ada.clock.now())); // a send starts and waits for the server
        ada.clock.advance(1);
        ada.own.setCurrent(here(ada.clock.now(), 0.001)); // decided while that send runs
        // The clock stands still from here: only the tick after the send can send the move.
        QVERIFY(processUntil([&] { return ada.requests("/api/vismo/blobs") == 2; }));
        QVERIFY(processUntil([&] { return openAll(server, "u-grace", grace.keys).size() == 3; }));
        const QList<QJsonObject> opened = openAll(server, "u-grace", grace.keys);
        QCOMPARE(opened[1]["lat"].toDouble(), 52.5);
        QCOMPARE(opened[2]["lat"].toDouble(), 52.501);
    }

    void deviceKeyFailureAsksTheTranslator()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        dev::DevFaults faults;
        faults.errorStatus = 503;
        faults.pathPrefix = QStringLiteral("/api/keys/devices");
        server.server().setFaults(faults);
        BracketingTranslator translator("qvn::VismoService");
        QCoreApplication::installTranslator(&translator);
        ada.service->start(ada.app);
        const bool failed = processUntil([&] { return !ada.service->lastError().isEmpty(); });
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(failed);
        const QString shown = ada.service->lastError();
        QCOMPARE(shown, QStringLiteral("[Couldn't publish this device's key.]"));
    }

    void keyFetchFailureWithNothingCachedIsAFailedSend()
    {
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(grace.api.putDeviceKey(*grace.keys.deviceKeyBody()));
        run(ada.api.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));
        dev::DevFaults faults;
        faults.errorStatus = 503;
        faults.pathPrefix = QStringLiteral("/api/keys/users/");
        server.server().setFaults(faults);
        const QString expected = QStringLiteral("Couldn't fetch your friends' keys.");
        ada.own.setCurrent(here(ada.clock.now()));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.service->lastError() == expected; }));
        QCOMPARE(ada.requests("/api/vismo/blobs"), 0);

        server.server().setFaults(dev::DevFaults {});
        ada.clock.advance(1); // the failed send left the policy open: the next tick sends
        QVERIFY(processUntil([&] { return ada.requests("/api/vismo/blobs") == 1; }));
        QVERIFY(processUntil([&] { return ada.service->lastError().isEmpty(); }));
        const int fetched = ada.requests("/api/keys/users/u-grace");
        const double fetchedAt = ada.clock.now();

        // 599 s later the cached keys serve; at 600 s they are asked for again, and when that
        // fails the old keys still serve. No position meanwhile, so the loop's ticks on the way
        // send no heartbeats and every upload below is the one the test makes.
        ada.own.setCurrent(std::nullopt);
        ada.clock.advanceTo(fetchedAt + 599);
        ada.own.setCurrent(here(ada.clock.now(), 0.001));
        QVERIFY(processUntil([&] { return ada.requests("/api/vismo/blobs") == 2; }));
        QCOMPARE(ada.requests("/api/keys/users/u-grace"), fetched);
        server.server().setFaults(faults);
        ada.clock.advanceTo(fetchedAt + 600);
        ada.own.setCurrent(here(ada.clock.now(), 0.002));
        QVERIFY(processUntil([&] { return ada.requests("/api/vismo/blobs") == 3; }));
        QCOMPARE(ada.requests("/api/keys/users/u-grace"), fetched + 1);
        QCOMPARE(ada.service->lastError(), QString());
    }

    void friendSeesPositionsAndOneArrival_data()
    {
        QTest::addColumn<QString>("target"); // "u:<id>" or "g:<id>"
        QTest::addColumn<bool>("accountKeyOnly"); // Grace holds an account key, publishes no device key
        QTest::newRow("a user target") << "u:u-grace" << false;
        QTest::newRow("a group target") << "g:g-lunch" << false;
        QTest::newRow("sealed to the account key") << "u:u-grace" << true;
    }
    // Ada shares through her service; Grace's service sees her over the relay, then again from
    // the inbox while the relay is away: the same items twice, one arrival notice.
    void friendSeesPositionsAndOneArrival()
    {
        QFETCH(QString, target);
        QFETCH(bool, accountKeyOnly);
        dev::DevServerThread server;
        Phone ada(server, QStringLiteral("u-ada"));
        Phone grace(server, QStringLiteral("u-grace"));
        run(ada.app.refreshSocial());
        run(grace.app.refreshSocial());
        if (accountKeyOnly) {
            const QByteArray raw(32, '\x31');
            QVERIFY(grace.store
                        .write(raw, QStringLiteral("qvn.vismo.account.u-grace"),
                            KeychainAccessibility::AfterFirstUnlock)
                        .ok());
            QMutexLocker lock(&server.server().state().mutex);
            server.server().state().accountKeys.insert(QStringLiteral("u-grace"),
                QJsonObject {
                    { "pubkey_b64", Base64::encode(X25519PrivateKey::fromRaw(raw)->publicKey().view()) } });
        }
        grace.service->start(grace.app);
        QVERIFY(processUntil([&] { return server.server().publish("vismo:#u-grace", "[]") == 1; }));
        QVERIFY(processUntil([&] { return grace.own.campusSharing().has_value(); })); // started
        QCOMPARE(grace.requests("/api/keys/devices"), accountKeyOnly ? 0 : 1);

        ada.own.setCurrent(here(ada.clock.now()));
        ada.service->start(ada.app);
        QVERIFY(processUntil([&] { return ada.own.campusSharing().has_value(); }));
        ada.service->setSharingEnabled(true);
        if (target.startsWith(u"u:"))
            ada.service->setShareWithUser(target.mid(2), true);
        else
            ada.service->setShareWithGroup(target.mid(2), true);
        const auto adaLat = [&] { return grace.service->friendLocations().value("u-ada").lat; };
        QVERIFY(processUntil([&] { return adaLat() == 52.5; }));
        QCOMPARE(grace.notifications.log(), QStringList { "Ada Lovelace arrived on campus | Now at HB" });
        QCOMPARE(grace.service->friendLocations().value("u-ada").building, "HB");

        run(ada.api.sendJSON("POST", "/__dev/relay/drop", QJsonObject { { "down", true } }));
        QVERIFY(processUntil([&] { return !grace.realtime.isConnected(); }));
        ada.clock.advance(1);
        ada.own.setCurrent(here(ada.clock.now(), 0.001));
        QVERIFY(processUntil([&] { return inboxOf(server, "u-grace").size() == 3; }));
        grace.clock.advance(15); // the inbox loop polls while the relay is away
        QVERIFY(processUntil([&] { return adaLat() == 52.501; }));
        QCOMPARE(grace.notifications.log().size(), 1);
    }

    void relayThenInbox()
    {
        dev::DevServerThread server;
        ManualClock clock(QDateTime::currentSecsSinceEpoch());
        MemoryKeychainStore store;
        auto loaded = VismoKeys::load(store);
        QVERIFY(loaded.ok());
        const VismoKeys graceKeys = std::move(loaded).value();
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient ada(config);
        APIClient grace(config);
        server.grantAdmin(ada);
        {
            QMutexLocker lock(&server.server().state().mutex);
            ada.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
            grace.setToken(server.server().state().issueToken(QStringLiteral("u-grace")));
        }
        run(grace.putDeviceKey(*graceKeys.deviceKeyBody()));
        run(ada.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));

        QTemporaryDir dir;
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        RealtimeClient realtime(realtimeHooks(grace));
        RecordingFeedback feedback;
        AppModel app(grace, settings, realtime, feedback, AppServices {});
        MeDTO me;
        me.id = QStringLiteral("u-grace");
        app.setMe(me);
        RecordingNotifications notifications;
        testing::ScriptedOwnPosition own;
        VismoService service({ clock, graceKeys, store, notifications, settings, own });
        service.start(app);
        QVERIFY(processUntil([&] { return realtime.isConnected(); }));

        const auto post = [&](double lat) {
            VismoPlaintext plaintext;
            plaintext.lon = 13.4;
            plaintext.lat = lat;
            plaintext.ts = clock.now();
            const QString envelope = VismoCrypto::seal(
                *VismoPlaintextCodec::encode(plaintext), graceKeys.agreement().publicKey())
                                         .value();
            run(ada.postBlobs({ BlobItem { graceKeys.deviceId(), envelope } }));
        };
        const auto adaLat = [&] { return service.friendLocations().value(QStringLiteral("u-ada")).lat; };

        post(52.5);
        QVERIFY(processUntil([&] { return adaLat() == 52.5; }));

        run(ada.sendJSON("POST", "/__dev/relay/drop", QJsonObject { { "down", true } }));
        QVERIFY(processUntil([&] { return !realtime.isConnected(); }));
        clock.advance(1);
        post(52.6);
        QCOMPARE(adaLat(), 52.5); // nothing polls before the loop's next pass
        clock.advance(15);
        QVERIFY(processUntil([&] { return adaLat() == 52.6; }));
        service.stop();
    }
};

QTEST_GUILESS_MAIN(TestVismoServiceServer)
#include "tst_vismoserviceserver.moc"
