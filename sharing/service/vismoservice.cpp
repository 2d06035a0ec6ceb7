// SPDX-License-Identifier: MIT
#include "sharing/service/vismoservice.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/campusplace.h"
#include "platform/clock/clock.h"
#include "platform/notifications/localnotifications.h"
#include "sharing/accountkey.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/service/payload/vismoopeningkey.h"
#include "sharing/service/payload/vismopayload.h"
#include "sharing/service/payload/vismoreceipt.h"
#include "sharing/vismokeys.h"
#include "sharing/vismoplaintextcodec.h"

namespace qvn {

namespace {

constexpr double kInboxPeriodSeconds = 15;
constexpr double kGlidePeriodSeconds = 0.16;

} // namespace

VismoService::VismoService(VismoServiceDeps deps, QObject *parent)
    : FriendLocationSource(parent)
    , m_deps(deps)
{
}

VismoService::~VismoService()
{
    if (m_inboxToken)
        m_inboxToken->cancel();
    if (m_glideToken)
        m_glideToken->cancel();
}

QDateTime VismoService::now() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(m_deps.clock.now() * 1000.0), Qt::UTC);
}

void VismoService::start(AppModel &app)
{
    m_app = &app;
    if (app.me()) {
        auto loaded = AccountKey::loadFromKeychain(app.me()->id, m_deps.keychain);
        if (loaded.ok())
            m_accountKey = std::move(loaded).value();
    }
    subscribeRealtime();
    if (!m_inboxToken) {
        m_inboxToken = CancelToken();
        detach(inboxLoop(*m_inboxToken), "sharing inbox loop");
    }
}

void VismoService::stop()
{
    if (m_inboxToken)
        std::exchange(m_inboxToken, std::nullopt)->cancel();
    if (m_realtimeToken && m_app)
        m_app->realtime().removeHandler(m_realtimeChannel, *m_realtimeToken);
    m_realtimeToken.reset();
    m_realtimeChannel.clear();
    const bool hadFriends = !m_board.locations().isEmpty();
    m_board.clear();
    if (m_glideToken)
        std::exchange(m_glideToken, std::nullopt)->cancel();
    m_accountKey.reset();
    if (hadFriends)
        Q_EMIT changed();
}

void VismoService::subscribeRealtime()
{
    if (m_realtimeToken || !m_app || !m_app->me())
        return;
    m_realtimeChannel = QStringLiteral("vismo:#") + m_app->me()->id;
    QPointer<VismoService> self(this);
    m_realtimeToken = m_app->realtime().subscribe(
        m_realtimeChannel,
        [self](const QByteArray &payload) {
            if (self)
                self->handleRealtimeData(payload);
        },
        [self] {
            if (self)
                detach(self->syncInbox(), "sharing inbox sync");
        });
}

void VismoService::handleRealtimeData(const QByteArray &payload)
{
    const VismoPayload read = VismoPayloadReader::readRelay(payload);
    if (read.control) {
        if (read.control->kind == VismoControl::Kind::vanish && m_board.remove(*read.control->userId))
            Q_EMIT changed();
        // keys_changed concerns the sending side, which is not here yet.
        return;
    }
    receive(read.items);
}

QCoro::Task<> VismoService::inboxLoop(CancelToken token)
{
    QPointer<VismoService> self(this);
    co_await syncInbox();
    while (self && !token.isCancelled()) {
        if (!co_await sleep(m_deps.clock, kInboxPeriodSeconds, token) || !self)
            co_return;
        if (!m_app || !m_app->realtime().isConnected()) {
            co_await syncInbox();
            if (!self)
                co_return;
        }
        pruneStale();
    }
}

QCoro::Task<> VismoService::syncInbox()
{
    QPointer<VismoService> self(this);
    if (!m_app || !m_app->api().token())
        co_return;
    if (!m_realtimeToken)
        subscribeRealtime();
    QPointer<AppModel> app = m_app;
    std::optional<QList<InboxItemDTO>> items;
    try {
        const QString path = QStringLiteral("/api/vismo/inbox");
        items = VismoPayloadReader::readInbox(co_await app->api().getData(path));
    } catch (const std::exception &) {
        // An inbox that cannot be read is tried again on the next pass.
    }
    if (!self)
        co_return;
    if (items)
        receive(*items);
    pruneStale();
}

void VismoService::receive(const QList<InboxItemDTO> &items)
{
    const QString ownUserId = m_app && m_app->me() ? m_app->me()->id : QString();
    const auto before = m_board.display();
    for (const InboxItemDTO &item : items)
        takeItem(item, ownUserId);
    if (m_board.display() != before)
        Q_EMIT changed();
    ensureGlideLoop();
}

void VismoService::takeItem(const InboxItemDTO &item, const QString &ownUserId)
{
    const VismoOpeningKey which = vismoOpeningKey(
        item.recipientDeviceId, m_deps.keys.deviceId(), ownUserId, m_accountKey.has_value());
    if (which == VismoOpeningKey::none)
        return;
    const X25519PrivateKey &key = which == VismoOpeningKey::account ? *m_accountKey : m_deps.keys.agreement();
    const auto opened = VismoCrypto::open(item.ciphertextB64, key);
    if (!opened)
        return;
    const auto plaintext = VismoPlaintextCodec::decode(opened.value());
    if (!plaintext)
        return;
    const QDateTime receivedAt = now();
    const auto receipt = vismoReceipt(*plaintext, item.senderUserId.value_or(QString()), receivedAt);
    if (!receipt)
        return;
    if (receipt->kind == VismoReceipt::Kind::arrival) {
        if (m_arrivals.admit(
                receipt->location.userId, receipt->location.timestamp, receipt->stamped, receivedAt))
            notifyArrival(receipt->location);
        return;
    }
    const FriendLocation &fix = receipt->location;
    if (!m_board.accept(fix, receivedAt) || !m_app)
        return;
    // Only time near campus counts as presence; a friend seen elsewhere leaves no sighting.
    const CampusPlace place
        = campusPlace(fix.lon, fix.lat, fix.building, m_app->api().config().campusBoundingBox());
    if (place.kind != CampusPlace::Kind::Away)
        m_app->presence().recordFriend(
            fix.userId, fix.building, double(fix.timestamp.toMSecsSinceEpoch()) / 1000.0);
}

void VismoService::notifyArrival(const FriendLocation &arrival)
{
    if (!m_app || !m_app->settings().notificationsEnabled())
        return;
    const ArrivalNotice notice = ArrivalNotices::notice(m_app->user(arrival.userId), arrival.building);
    m_deps.notifications.post(notice.title, notice.body);
}

void VismoService::pruneStale()
{
    if (!m_board.pruneStale(now()).isEmpty())
        Q_EMIT changed();
}

void VismoService::ensureGlideLoop()
{
    if (m_glideToken || !m_board.hasGlides())
        return;
    m_glideToken = CancelToken();
    detach(glideLoop(*m_glideToken), "friend glide loop");
}

QCoro::Task<> VismoService::glideLoop(CancelToken token)
{
    QPointer<VismoService> self(this);
    while (m_board.hasGlides()) {
        if (m_board.glideStep(now()))
            Q_EMIT changed();
        if (!co_await sleep(m_deps.clock, kGlidePeriodSeconds, token) || !self)
            co_return;
    }
    m_glideToken.reset();
}

} // namespace qvn
