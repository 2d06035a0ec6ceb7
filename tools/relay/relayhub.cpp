// SPDX-License-Identifier: MIT
#include "tools/relay/relayhub.h"

#include "core/realtime/realtimeframes.h"

#include <QUuid>
#include <QWebSocket>

namespace qvn {

using namespace realtime;

namespace {
// Keeps one entry per open socket in m_connections and drives a small frame protocol on it.
// onMessage decodes each frame, demands a valid Connect before anything else and then dispatches;
// mayJoin guards both subscribing and client publishing. publish scans the entries for
// subscribers. An entry goes either through onClosed, which reports each lost channel, or through
// closeAll, which emits no signals. In a personal channel's name, the user id follows this prefix.
const QString kPersonalPrefix = QStringLiteral("vismo:#");
}

RelayHub::RelayHub(TokenCheck check, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
{
}

RelayHub::~RelayHub()
{
    closeAll();
}

void RelayHub::addConnection(QWebSocket *socket)
{
    socket->setParent(this);
    // The new entry has no userId, which is how onMessage recognises a connection that must still
    // authenticate.
    m_connections.insert(socket, Connection {});
    connect(socket, &QWebSocket::binaryMessageReceived, this,
        [this, socket](const QByteArray &bytes) { onMessage(socket, bytes); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &) {
        // The sender gets an error, but the connection stays open.
        send(socket, encodeFrame(Error { 400, QStringLiteral("binary frames only"), {} }));
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onClosed(socket); });
}

int RelayHub::publish(const QString &channel, const QByteArray &data)
{
    const QByteArray bytes = encodeFrame(Publication { channel, data });
    int receivers = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (it->channels.contains(channel)) {
            send(it.key(), bytes);
            ++receivers;
        }
    }
    return receivers;
}

void RelayHub::closeAll()
{
    // Copies the keys and empties the table first, so the loop does not depend on a container that
    // changes.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QWebSocket *socket : sockets) {
        // Must come before abort(), whose disconnected signal would otherwise reach onClosed.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

int RelayHub::subscriberCount(const QString &channel) const
{
    int count = 0;
    for (const Connection &c : m_connections)
        count += c.channels.contains(channel) ? 1 : 0;
    return count;
}

bool RelayHub::mayJoin(const Connection &connection, const QString &channel) const
{
    if (channel.isEmpty())
        return false;
    // For user 7, only the prefix followed by 7 passes. Personal channels are settled here and
    // never reach m_channelCheck.
    if (channel.startsWith(kPersonalPrefix))
        return connection.userId && channel.mid(kPersonalPrefix.size()) == *connection.userId;
    if (m_channelCheck)
        return connection.userId && m_channelCheck(*connection.userId, channel);
    // Without a channel check, every other non-empty channel is open; onMessage has already
    // required authentication by then.
    return true;
}

void RelayHub::onMessage(QWebSocket *socket, const QByteArray &bytes)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const auto frame = decodeFrame(bytes);
    if (!frame) {
        send(socket, encodeFrame(Error { 400, QStringLiteral("malformed frame"), {} }));
        return;
    }
    if (!it->userId) {
        const auto *hello = std::get_if<Connect>(&*frame);
        // Another frame type, a missing m_check and a rejected token all end in the same refusal.
        const std::optional<QString> user = hello && m_check ? m_check(hello->token) : std::nullopt;
        if (!user) {
            send(socket, encodeFrame(Error { 401, QStringLiteral("connection token refused"), {} }));
            // The entry stays until the disconnected signal brings it to onClosed.
            socket->close();
            return;
        }
        it->userId = *user;
        send(socket, encodeFrame(Connected { QUuid::createUuid().toString(QUuid::WithoutBraces) }));
        return;
    }
    if (const auto *s = std::get_if<Subscribe>(&*frame)) {
        // Counted before the permission check, so refused requests are included.
        m_subscribeRequests[s->channel] += 1;
        if (!mayJoin(*it, s->channel)) {
            send(socket, encodeFrame(Error { 403, QStringLiteral("channel refused"), s->channel }));
            return;
        }
        // A repeated subscribe leaves the set unchanged, but is confirmed and signalled again.
        it->channels.insert(s->channel);
        send(socket, encodeFrame(Subscribed { s->channel }));
        Q_EMIT subscribed(s->channel);
    } else if (const auto *u = std::get_if<Unsubscribe>(&*frame)) {
        m_unsubscribeRequests[u->channel] += 1;
        // Signals only if the channel was really joined; the client gets no reply in either case.
        if (it->channels.remove(u->channel))
            Q_EMIT unsubscribed(u->channel);
    } else if (const auto *p = std::get_if<Ping>(&*frame)) {
        send(socket, encodeFrame(Pong { p->nonce }));
    } else if (const auto *pub = std::get_if<Publish>(&*frame)) {
        // The publisher need not be subscribed, and if it is, it receives its own publication too.
        if (m_clientPublishAllowed && mayJoin(*it, pub->channel))
            publish(pub->channel, pub->data);
        else
            send(socket, encodeFrame(Error { 403, QStringLiteral("publishing refused"), pub->channel }));
    }
}

void RelayHub::onClosed(QWebSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Copied because erase() destroys the entry. The signals come last, so that slots asking for
    // subscriberCount() already see the connection gone.
    const QSet<QString> channels = it->channels;
    m_connections.erase(it);
    socket->deleteLater();
    for (const QString &channel : channels)
        Q_EMIT unsubscribed(channel);
}

void RelayHub::send(QWebSocket *socket, const QByteArray &bytes)
{
    socket->sendBinaryMessage(bytes);
}

} // namespace qvn

#include "moc_relayhub.cpp"
