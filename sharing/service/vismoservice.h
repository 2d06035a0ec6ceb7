// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "core/types/sharingrecords.h"
#include "guidance/sharesendpolicy.h"
#include "sharing/crypto/x25519privatekey.h"
#include "sharing/service/choices/sharingchoices.h"
#include "sharing/service/friends/arrivalnotices.h"
#include "sharing/service/friends/friendboard.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace qvn {

class AppModel;
class AppSettings;
class Clock;
class KeychainStore;
class LocalNotifications;
class OwnPositionSource;
class VismoKeys;
struct MyLocation;

/// What the sharing service is given, so one test process can run two phones. All must outlive
/// the service.
struct VismoServiceDeps
{
    Clock &clock;
    const VismoKeys &keys; ///< this device's keys
    KeychainStore &keychain; ///< where the account key of the signed-in user is kept
    LocalNotifications &notifications;
    AppSettings &settings; ///< the sharing choices and whose they are
    OwnPositionSource &ownPosition; ///< the own position, and where the campus switch goes
};

/// Location sharing. Friends' sealed positions arrive over the relay channel "vismo:#<own id>"
/// and, while the relay is away, from the inbox polled every 15 s; each item for this device or
/// this account is opened, read and taken into the friends' board, whose markers glide every
/// 0.16 s on the injected clock. Arrivals become notices; positions on campus become sightings in
/// the presence log. Items that do not open or read are skipped silently.
///
/// The sharing choices (master switch, users, groups) are kept in the settings and pushed to the
/// server when the user changes them, one change at a time, in order. A change stays in a journal
/// in the settings ("qvn.vismo.pending") until the server has taken it: one that fails is tried
/// again while signed in, after 2 s, then twice as long each time up to 5 min (on the injected
/// clock), and one the app did not get to send goes out at the next start. The server's answer
/// at start replaces the choices, except for what the journal still holds. The choices survive
/// a sign-out for the same user only: a start for another user than the one who signed out last
/// begins from off and empty, without telling the server, and the other user's pending changes
/// are dropped.
///
/// The own position goes out through the send policy (every second, every 15 s while sampling in
/// the background, and at each change of the own position): sealed on the thread pool for every
/// key of every recipient, in one upload; recipients' keys are cached for 600 s. A send is dropped
/// at its next step when, while it waited for the server, the service was stopped, the user
/// changed, a choice changed or the recipients changed: it never reaches someone no longer chosen,
/// nor goes out under another user's session.
///
/// The seven observed fields notify only on a real change (a share switch always notifies its
/// set). Main thread only.
class VismoService final : public FriendLocationSource, public SharingControl
{
    Q_OBJECT
    Q_PROPERTY(QHash<QString, qvn::FriendLocation> friendLocations READ friendLocations NOTIFY
            friendLocationsChanged)
    Q_PROPERTY(
        QHash<QString, qvn::FriendLocation> friendDisplay READ friendDisplay NOTIFY friendDisplayChanged)
    /// The text of the last failed server call of the service; empty: none.
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    /// When the last upload of sealed positions succeeded; invalid: never.
    Q_PROPERTY(QDateTime lastSentAt READ lastSentAt NOTIFY lastSentAtChanged)
    Q_PROPERTY(bool sharingEnabled READ sharingEnabled WRITE setSharingEnabled NOTIFY sharingEnabledChanged)
    /// Sorted.
    Q_PROPERTY(QStringList sharedUserIds READ sharedUserIds NOTIFY sharedUserIdsChanged)
    /// Sorted.
    Q_PROPERTY(QStringList sharedGroupIds READ sharedGroupIds NOTIFY sharedGroupIdsChanged)

public:
    static constexpr const char *kEnabledKey = "qvn.vismo.enabled";
    static constexpr const char *kUsersKey = "qvn.vismo.users";
    static constexpr const char *kGroupsKey = "qvn.vismo.groups";
    static constexpr const char *kOwnerKey = "qvn.vismo.owner";

    /// Reads the choices from the settings; writes nothing, starts nothing.
    explicit VismoService(VismoServiceDeps deps, QObject *parent = nullptr);
    ~VismoService() override;

    /// Remembers the app model, takes the choices over for the signed-in user (after a `stop`
    /// first when another user's session is still running), loads the account key, publishes
    /// the device key unless the account key makes that needless, syncs the choices from the
    /// server, subscribes the channel and starts the loops. Again while started: reloads the
    /// key, publishes if still needed, syncs again; no second loop or subscription.
    void start(AppModel &app) override;
    /// Leaves the channel, ends the loops, forgets the friends, the account key and the key
    /// cache, and records whose the choices are. The counted arrivals stay, so a new start does
    /// not announce them again.
    void stop() override;
    void campusEntered() override { }
    /// Stores the switch, tells the own-position source and pushes the choices to the server
    /// (all on every call, also when the value stays the same).
    void setSharingEnabled(bool enabled) override;

    /// One target on or off; only that target is pushed, with "enabled" false when switching
    /// off and the master switch when switching on.
    Q_INVOKABLE void setShareWithUser(const QString &userId, bool on);
    Q_INVOKABLE void setShareWithGroup(const QString &groupId, bool on);

    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override
    {
        return m_board.locations();
    }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return m_board.display(); }
    [[nodiscard]] QString lastError() const { return m_lastError.value_or(QString()); }
    [[nodiscard]] QDateTime lastSentAt() const { return m_lastSentAt; }
    [[nodiscard]] bool sharingEnabled() const { return m_choices.enabled; }
    [[nodiscard]] QStringList sharedUserIds() const;
    [[nodiscard]] QStringList sharedGroupIds() const;

    /// One payload of the relay channel.
    void handleRealtimeData(const QByteArray &payload);
    /// Opens and takes the items, in order.
    void receive(const QList<InboxItemDTO> &items);
    /// Replaces the choices with the server's answer without pushing them back.
    void applyServerSharing(const SharingDTO &answer);

Q_SIGNALS:
    void friendLocationsChanged();
    void friendDisplayChanged();
    void lastErrorChanged();
    void lastSentAtChanged();
    void sharingEnabledChanged();
    void sharedUserIdsChanged();
    void sharedGroupIdsChanged();

private:
    struct BoardSnapshot
    {
        QHash<QString, FriendLocation> locations;
        QHash<QString, FriendLocation> display;
    };

    QCoro::Task<> startSession();
    QCoro::Task<> publishDeviceKeyIfNeeded();
    QCoro::Task<> syncSharingFromServer();
    void pushSharingState();
    enum class PushOutcome {
        sent,
        refused, ///< the server will never take it (a client error): not tried again
        failed, ///< tried again later
    };
    QCoro::Task<PushOutcome> pushSharing(SharingPush push);
    /// Journals a change and sends the journal one change at a time, in the order they were
    /// made: sent side by side, two could reach the server the other way round and leave a
    /// friend the user switched off switched on.
    void queuePush(QStringList userIds, QStringList groupIds, bool enabled, bool master);
    void sendPendingPushes();
    QCoro::Task<> pushLoop(CancelToken token);
    void storeJournal();
    /// A choice changed: sends under way are for the old choices.
    void choicesChanged() { ++m_generation; }
    void setShareWith(QSet<QString> &set, const char *key, const QString &id, bool on, bool isUser);
    void adoptChoicesFor(const QString &userId);
    /// Stores choices just reset to off and empty, notifying what changed from `before`.
    void storeReset(const SharingChoices &before);
    void choiceMade();
    void storeSet(const char *key, const QSet<QString> &set);
    void replaceSets(const QSet<QString> &userIds, const QSet<QString> &groupIds);
    void setLastError(const std::optional<QString> &error);
    void setLastSentAt(const QDateTime &at);
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] BoardSnapshot snapshot() const { return { m_board.locations(), m_board.display() }; }
    void announceBoard(const BoardSnapshot &before);
    /// Whether the own position goes out now (the send policy), and if so starts one send.
    void tick();
    QCoro::Task<> sendLoop(CancelToken token);
    QCoro::Task<> sendOnce(MyLocation position);
    QCoro::Task<bool> send(MyLocation position);
    [[nodiscard]] QSet<QString> recipientUserIds() const;
    /// What a send was decided for; it goes on only while all of it still holds.
    struct SendTicket
    {
        quint64 generation = 0;
        QString userId;
        QSet<QString> recipients;
    };
    [[nodiscard]] SendTicket sendTicket() const;
    [[nodiscard]] bool stillCurrent(const SendTicket &ticket) const;
    [[nodiscard]] QString currentUserId() const;
    QCoro::Task<bool> sealAndPost(QList<VismoPlaintext> plaintexts, SendTicket ticket);
    struct FetchedKeys
    {
        QList<DeviceKeyDTO> keys;
        std::optional<QString> failure; ///< set only when the fetch failed and nothing was cached
    };
    QCoro::Task<FetchedKeys> deviceKeys(QString userId);

    void subscribeRealtime();
    QCoro::Task<> inboxLoop(CancelToken token);
    QCoro::Task<> syncInbox();
    QCoro::Task<> glideLoop(CancelToken token);
    void ensureGlideLoop();
    void pruneStale();
    void takeItem(const InboxItemDTO &item, const QString &ownUserId);
    void notifyArrival(const FriendLocation &arrival);
    [[nodiscard]] QDateTime now() const;

    VismoServiceDeps m_deps;
    QPointer<AppModel> m_app;
    FriendBoard m_board;
    ArrivalNotices m_arrivals;
    std::optional<X25519PrivateKey> m_accountKey;
    std::optional<QUuid> m_realtimeToken;
    QString m_realtimeChannel;
    std::optional<CancelToken> m_inboxToken;
    std::optional<CancelToken> m_glideToken;

    SharingChoices m_choices;
    std::optional<QString> m_lastError;
    QDateTime m_lastSentAt;
    std::optional<QString> m_startedFor; ///< the user of the running session
    /// Bumped by `stop`: work of an ended session stops at its next step.
    quint64 m_session = 0;
    /// Bumped by `stop` and every choice change: sends under way are dropped at their next step.
    quint64 m_generation = 0;
    bool m_keysUploaded = false;
    bool m_applyingServerState = false;
    SharingJournal m_journal;
    std::optional<CancelToken> m_pushToken; ///< the running push loop
    ShareSendPolicy m_policy;

    struct CachedKeys
    {
        QList<DeviceKeyDTO> keys;
        double fetched = 0; ///< clock seconds
    };
    QHash<QString, CachedKeys> m_keyCache;
    std::optional<CancelToken> m_sendToken;
    QMetaObject::Connection m_observation;
    std::optional<QString> m_lastBuilding;
    int m_lastSampleSeq = 0;
    bool m_sendInFlight = false;
    bool m_sendAgain = false;
};

} // namespace qvn
