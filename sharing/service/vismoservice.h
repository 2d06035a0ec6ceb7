// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "core/types/sharingrecords.h"
#include "sharing/crypto/x25519privatekey.h"
#include "sharing/service/friends/arrivalnotices.h"
#include "sharing/service/friends/friendboard.h"

#include <QPointer>
#include <QUuid>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class KeychainStore;
class LocalNotifications;
class VismoKeys;

/// What the sharing service is given, so one test process can run two phones. All must outlive
/// the service.
struct VismoServiceDeps
{
    Clock &clock;
    const VismoKeys &keys; ///< this device's keys
    KeychainStore &keychain; ///< where the account key of the signed-in user is kept
    LocalNotifications &notifications;
};

/// Location sharing, receiving side: friends' sealed positions arrive over the relay channel
/// "vismo:#<own id>" and, while the relay is away, from the inbox polled every 15 s; each item
/// for this device or this account is opened, read and taken into the friends' board, whose
/// markers glide every 0.16 s on the injected clock. Arrivals become notices; positions on campus
/// become sightings in the presence log. Items that do not open or read are skipped silently.
/// Main thread only. (Sending the own position and the sharing choices are not here yet.)
class VismoService final : public FriendLocationSource, public SharingControl
{
    Q_OBJECT

public:
    explicit VismoService(VismoServiceDeps deps, QObject *parent = nullptr);
    ~VismoService() override;

    /// Remembers the app model, loads the account key of the signed-in user, subscribes the
    /// channel and starts the inbox loop. Again while started: reloads the key only.
    void start(AppModel &app) override;
    /// Leaves the channel, ends the loops and forgets the friends and the account key. The
    /// counted arrivals stay, so a new start does not announce them again.
    void stop() override;
    void campusEntered() override { }

    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override
    {
        return m_board.locations();
    }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return m_board.display(); }

    /// One payload of the relay channel.
    void handleRealtimeData(const QByteArray &payload);
    /// Opens and takes the items, in order.
    void receive(const QList<InboxItemDTO> &items);

private:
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
};

} // namespace qvn
