// SPDX-License-Identifier: MIT
// The sharing service's receiving side: items sealed to this phone become friends' positions,
// arrivals become notices, and what is not for this phone or does not open leaves no trace.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "sharing/vismoplaintextcodec.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Feeds sealed items, relay payloads and server answers to a sharing service and checks what comes
// out: friends' positions, sightings, notices, signals and saved choices. init() builds the
// service for each test and starts it with u-me signed in, and cleanup() takes it down before the
// app model. Items come from sealed(), which uses this phone's own keys, so the service can open
// them. The service is given a manual clock that starts at this value and moves when a test
// advances it.
constexpr double kStart = 1'800'000'000;

/// Every friend sighting handed to the presence log.
class SightingLog final : public PresenceControl
{
public:
    void setOwner(const std::optional<QString> &) override { }
    void start(AppModel &) override { }
    void cancelSampling() override { }
    void save() override { }
    // Logs "user@building", with "-" for no building. The last argument is ignored, so tests
    // compare who and where but not when.
    void recordFriend(const QString &userId, const std::optional<QString> &building, double) override
    {
        sightings << userId + u'@' + building.value_or(QStringLiteral("-"));
    }
    QStringList sightings;
};

// Sets a building unless told otherwise, which is what makes the service log a sighting; the test
// of the away case resets it.
VismoPlaintext position(double lon, double lat, std::optional<double> ts, const char *building = "HB")
{
    VismoPlaintext plaintext;
    plaintext.lon = lon;
    plaintext.lat = lat;
    plaintext.ts = ts;
    plaintext.building = QString::fromLatin1(building);
    return plaintext;
}

} // namespace

class TestVismoService : public QObject
{
    Q_OBJECT
private slots:
    // Builds each object before the ones it is handed to. QtTest runs all slots on one object, so
    // members not rebuilt here, such as m_dir, m_notifications and m_own, carry over from one test
    // to the next.
    void init()
    {
        m_clock = std::make_unique<ManualClock>(kStart);
        m_store = std::make_unique<MemoryKeychainStore>();
        auto keys = VismoKeys::load(*m_store);
        // On failure QVERIFY leaves init(), so value() below is not reached without keys.
        QVERIFY(keys.ok());
        m_keys = std::make_unique<VismoKeys>(std::move(keys).value());
        m_settings = std::make_unique<AppSettings>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_api = std::make_unique<APIClient>(AppConfig {});
        RealtimeClient::Hooks hooks;
        // No session is held: the tests pass payloads to handleRealtimeData themselves instead of
        // getting them over a connection.
        hooks.hasSessionToken = [] { return false; };
        m_realtime = std::make_unique<RealtimeClient>(hooks);
        m_presence = std::make_shared<SightingLog>();
        AppServices services;
        services.presence = m_presence;
        m_app = std::make_unique<AppModel>(*m_api, *m_settings, *m_realtime, m_feedback, services);
        MeDTO me;
        me.id = QStringLiteral("u-me");
        me.username = QStringLiteral("me");
        // Has to come before start(), so that the service starts for u-me; recipients such as
        // "acct:u-me" rely on this id.
        m_app->setMe(me);
        m_service = std::make_unique<VismoService>(
            VismoServiceDeps { *m_clock, *m_keys, *m_store, m_notifications, *m_settings, m_own });
        m_service->start(*m_app);
    }
    void cleanup()
    {
        // The service was started with *m_app, so it has to go while the model still exists.
        m_service.reset();
        m_app.reset();
    }

    void recipientDecidesWhetherAnItemIsTaken_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("taken");
        QTest::newRow("this device") << "<own device>" << true;
        QTest::newRow("no recipient, no account key: the device key") << "<none>" << true;
        QTest::newRow("another device") << "dev-other" << false;
        QTest::newRow("own account without its key") << "acct:u-me" << false;
    }
    void recipientDecidesWhetherAnItemIsTaken()
    {
        QFETCH(QString, recipient);
        QFETCH(bool, taken);
        InboxItemDTO item = sealed(position(13.4, 52.5, kStart - 5));
        // Only the address varies. The ciphertext is sealed to this phone's device key in each
        // row, so an item that is not taken was turned down for its recipient and not because it
        // failed to open.
        item.recipientDeviceId = recipient == u"<own device>" ? std::optional(m_keys->deviceId())
            : recipient == u"<none>"                          ? std::nullopt
                                                              : std::optional(recipient);
        // A spy counts only signals sent after it was made, so it has to be in place before
        // receive(). A skipped item must not send any.
        QSignalSpy changed(m_service.get(), &FriendLocationSource::changed);
        m_service->receive({ item });
        QCOMPARE(m_service->friendLocations().contains("u-f"), taken);
        QCOMPARE(changed.count(), taken ? 1 : 0);
    }

    void accountItemsOpenWithTheAccountKeyOnceLoaded()
    {
        const QByteArray raw(32, '\x24');
        // Written after init() has already started the service, which therefore holds no account
        // key yet and has to skip the first item.
        QVERIFY(m_store
                    ->write(raw, QStringLiteral("qvn.vismo.account.u-me"),
                        KeychainAccessibility::AfterFirstUnlock)
                    .ok());
        const auto accountKey = X25519PrivateKey::fromRaw(raw);
        const auto bytes = VismoPlaintextCodec::encode(position(13.4, 52.5, kStart));
        // Sealed to the public half of the same 32 bytes that were stored, so the key loaded from
        // the store can open it.
        InboxItemDTO item { QStringLiteral("u-f"), std::nullopt, QStringLiteral("acct:u-me"),
            VismoCrypto::seal(*bytes, accountKey->publicKey()).value(), std::nullopt };
        m_service->receive({ item });
        QVERIFY(m_service->friendLocations().isEmpty()); // the key was not there at start
        m_service->start(*m_app); // starting again reloads it
        // The very same item is taken now, so skipping it the first time must not mark it as
        // already handled.
        m_service->receive({ item });
        QVERIFY(m_service->friendLocations().contains("u-f"));
    }

    void futureStampIsClampedAndAwayLeavesNoSighting()
    {
        // The stamp is a day ahead and the clock has not moved, so the time is cut to kStart.
        m_service->receive({ sealed(position(13.4, 52.5, kStart + 86400)) });
        QCOMPARE(m_service->friendLocations().value("u-f").timestamp.toSecsSinceEpoch(), qint64(kStart));
        QCOMPARE(m_presence->sightings, QStringList { "u-f@HB" });
        VismoPlaintext away = position(13.4, 52.5, kStart + 1);
        away.building.reset();
        // Without this second the stamp of kStart + 1 would lie in the future and be cut to
        // kStart, the time the first position already has.
        m_clock->advance(1);
        m_service->receive({ sealed(away) }); // no campus box, no building: away
        // Still the one entry from before: the position without a building replaced the friend's
        // location but added no sighting.
        QCOMPARE(m_presence->sightings, QStringList { "u-f@HB" });
        QCOMPARE(m_service->friendLocations().value("u-f").building, std::nullopt);
    }

    void relayPayloadsAndVanish()
    {
        const QByteArray item
            = QJsonDocument(QJsonObject { { "sender_user_id", "u-f" },
                                { "ciphertext_b64", sealed(position(13.4, 52.5, kStart)).ciphertextB64 } })
                  .toJson(QJsonDocument::Compact);
        // One readable item between brackets with a number and a text: the two that are no items
        // are skipped one by one and do not spoil the list.
        m_service->handleRealtimeData("[" + item + ",7,\"junk\"]");
        QVERIFY(m_service->friendDisplay().contains("u-f"));
        // Read as a control message, this must clear both the stored position and the displayed
        // one.
        m_service->handleRealtimeData(R"({"type":"vanish","sender_user_id":"u-f"})");
        QVERIFY(m_service->friendLocations().isEmpty());
        QVERIFY(m_service->friendDisplay().isEmpty());
    }

    void arrivalsAnnouncedOnceAndOnlyWhenStamped()
    {
        VismoPlaintext arrived;
        arrived.event = QStringLiteral("arrived");
        arrived.building = QStringLiteral("HB");
        // Copied before the ts is set, so the two arrivals differ only in the stamp.
        VismoPlaintext unstamped = arrived;
        arrived.ts = kStart - 10;
        // One batch covers both rules: the unstamped arrival gives no notice, and the second
        // stamped one repeats the first, so a single notice is left.
        m_service->receive({ sealed(unstamped), sealed(arrived), sealed(arrived) });
        QCOMPARE(m_notifications.log(), QStringList { "A friend arrived on campus | Now at HB" });
        // An arrival carries no position to show, so the friend must not appear among the
        // locations.
        QVERIFY(m_service->friendLocations().isEmpty());
    }

    void glideRunsOnTheClockAndStops()
    {
        m_service->receive({ sealed(position(13.4, 52.5, kStart)) });
        m_clock->advance(4);
        // A move of 0.00005 degrees of latitude is about 5.6 m. Right after it the display still
        // has the old latitude, from which the glide starts.
        m_service->receive({ sealed(position(13.4, 52.50005, kStart + 4)) });
        QCOMPARE(m_service->friendDisplay().value("u-f").lat, 52.5);
        // 60 steps of 0.16 s advance the clock by 9.6 s, by which time the glide must have reached
        // its end.
        for (int i = 0; i < 60; ++i)
            m_clock->advance(0.16);
        QCoreApplication::processEvents();
        QCOMPARE(m_service->friendDisplay().value("u-f"), m_service->friendLocations().value("u-f"));
    }

    void choicesFollowTheirOwner_data()
    {
        QTest::addColumn<QString>("between"); // what happens after the first user's session
        QTest::addColumn<QString>("next"); // who signs in next
        QTest::addColumn<QString>("users"); // the chosen users then, sorted
        QTest::addColumn<bool>("enabled");
        QTest::newRow("same user keeps them") << "stop"
                                              << "u-me"
                                              << "u-a" << true;
        QTest::newRow("another user starts empty") << "stop"
                                                   << "u-b"
                                                   << "" << false;
        QTest::newRow("another user, after a restart") << "stop restart"
                                                       << "u-b"
                                                       << "" << false;
        // The choice made between the sessions belongs to whoever signs in next: u-a is gone, u-c
        // stays, and the master switch is off because only a friend was chosen.
        QTest::newRow("a choice while signed out is the next user's alone") << "stop choose"
                                                                            << "u-b"
                                                                            << "u-c" << false;
        // With no steps in between, the first session is still running when the user changes, so
        // start() itself has to notice the new user.
        QTest::newRow("another user without a stop") << ""
                                                     << "u-b"
                                                     << "" << false;
    }
    void choicesFollowTheirOwner()
    {
        QFETCH(QString, between);
        QFETCH(QString, next);
        QFETCH(QString, users);
        QFETCH(bool, enabled);
        m_service->setSharingEnabled(true);
        m_service->setShareWithUser(QStringLiteral("u-a"), true);
        if (between.contains(u"stop"))
            m_service->stop();
        // The new service gets the same settings object, so the choices it knows about can only
        // have come through the settings.
        if (between.contains(u"restart"))
            m_service = std::make_unique<VismoService>(
                VismoServiceDeps { *m_clock, *m_keys, *m_store, m_notifications, *m_settings, m_own });
        if (between.contains(u"choose"))
            m_service->setShareWithUser(QStringLiteral("u-c"), true);
        MeDTO me;
        me.id = next;
        m_app->setMe(me);
        // Attached after the steps above, so it counts only what start() sends.
        QSignalSpy usersChanged(m_service.get(), &VismoService::sharedUserIdsChanged);
        m_service->start(*m_app);
        QCOMPARE(m_service->sharedUserIds().join(u','), users);
        QCOMPARE(m_service->sharingEnabled(), enabled);
        // Emptying the list of the previous user is one change. Where the list stays as it was,
        // with u-a or u-c, no signal is expected.
        QCOMPARE(usersChanged.count(), users.isEmpty() ? 1 : 0);
        QCOMPARE(m_settings->value(VismoService::kUsersKey).toStringList().join(u','), users);
        // The fallback is the opposite of the expected value, so the check fails if the key was
        // never stored.
        QCOMPARE(m_settings->boolValue(VismoService::kEnabledKey, !enabled), enabled);
        QVERIFY(!m_settings->contains(VismoService::kOwnerKey));
    }

    void serverAnswerReplacesChoicesAndNotifiesOnChangeOnly()
    {
        QSignalSpy enabledChanged(m_service.get(), &VismoService::sharingEnabledChanged);
        QSignalSpy usersChanged(m_service.get(), &VismoService::sharedUserIdsChanged);
        QSignalSpy groupsChanged(m_service.get(), &VismoService::sharedGroupIdsChanged);
        SharingDTO answer;
        answer.targets = QList<SharingTarget> { { QStringLiteral("u-a"), std::nullopt } };
        m_service->applyServerSharing(answer); // no "enabled": on, as a target is listed
        // The same answer again must not notify: the counts below stay at 1.
        m_service->applyServerSharing(answer);
        QCOMPARE(enabledChanged.count(), 1);
        QCOMPARE(usersChanged.count(), 1);
        // No group was listed before or after, so nothing changed here.
        QCOMPARE(groupsChanged.count(), 0);
        QCOMPARE(m_own.campusSharing(), std::optional(true));
        QVERIFY(m_settings->boolValue(VismoService::kEnabledKey, false));
        m_service->setSharingEnabled(true); // the same value: told again, no notice
        QCOMPARE(enabledChanged.count(), 1);
        m_service->stop();
        // An explicit false and not an unset value: stopping tells the position source that campus
        // sharing is off.
        QCOMPARE(m_own.campusSharing(), std::optional(false));
    }

    void stopForgetsFriends()
    {
        m_service->receive({ sealed(position(13.4, 52.5, kStart)) });
        m_service->stop();
        QVERIFY(m_service->friendLocations().isEmpty());
    }

private:
    // Makes an item from u-f, sealed to this phone's device key and addressed to its device id.
    // The encoding and the envelope are used without a check, so a plaintext passed in has to be
    // one that can be encoded and sealed.
    InboxItemDTO sealed(const VismoPlaintext &plaintext)
    {
        const auto bytes = VismoPlaintextCodec::encode(plaintext);
        const auto envelope = VismoCrypto::seal(*bytes, m_keys->agreement().publicKey());
        return InboxItemDTO { QStringLiteral("u-f"), std::nullopt, m_keys->deviceId(), envelope.value(),
            std::nullopt };
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MemoryKeychainStore> m_store;
    std::unique_ptr<VismoKeys> m_keys;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<APIClient> m_api;
    std::unique_ptr<RealtimeClient> m_realtime;
    // Shared, because the app services get a copy while the tests go on reading the sightings from
    // this one.
    std::shared_ptr<SightingLog> m_presence;
    RecordingFeedback m_feedback;
    RecordingNotifications m_notifications;
    testing::ScriptedOwnPosition m_own;
    // Members are destroyed in reverse order, so the service goes first, then the model, then the
    // objects both were given. Keep these two last.
    std::unique_ptr<AppModel> m_app;
    std::unique_ptr<VismoService> m_service;
};

QTEST_GUILESS_MAIN(TestVismoService)
#include "tst_vismoservice.moc"
