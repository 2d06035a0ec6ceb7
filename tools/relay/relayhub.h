// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class QWebSocket;

namespace qvn {

/// Server side of the real-time relay for the dev server and tests: authenticates each
/// connection with its first frame, keeps channel subscriptions and fans publications
/// out to every subscriber. Main thread only.
///
/// A connection may subscribe the personal location channel "vismo:#<id>" only for its
/// own user id; clients cannot publish unless `setClientPublishAllowed(true)`.
class RelayHub : public QObject
{
    Q_OBJECT

public:
    /// Maps a connection token to the user id it was issued for; nullopt refuses it.
    using TokenCheck = std::function<std::optional<QString>(const QString &token)>;

    explicit RelayHub(TokenCheck check, QObject *parent = nullptr);
    ~RelayHub() override;

    /// Takes ownership of an open socket and serves it.
    void addConnection(QWebSocket *socket);

    /// Sends a publication to every subscriber of the channel; returns how many got it.
    int publish(const QString &channel, const QByteArray &data);

    /// Closes every connection (simulates the relay going away).
    void closeAll();

    void setClientPublishAllowed(bool allowed) { m_clientPublishAllowed = allowed; }

    /// Asked before a connection joins a channel (after the built-in rules); false refuses it
    /// with a 403 error frame. Called on the hub's thread.
    using ChannelCheck = std::function<bool(const QString &userId, const QString &channel)>;
    void setChannelCheck(ChannelCheck check) { m_channelCheck = std::move(check); }

    [[nodiscard]] int connectionCount() const { return int(m_connections.size()); }
    [[nodiscard]] int subscriberCount(const QString &channel) const;
    /// How many subscribe frames arrived for the channel since start (test hook).
    [[nodiscard]] int subscribeRequests(const QString &channel) const
    {
        return m_subscribeRequests.value(channel);
    }
    [[nodiscard]] int unsubscribeRequests(const QString &channel) const
    {
        return m_unsubscribeRequests.value(channel);
    }

Q_SIGNALS:
    void subscribed(const QString &channel);
    void unsubscribed(const QString &channel);

private:
    struct Connection
    {
        std::optional<QString> userId; ///< set once authenticated
        QSet<QString> channels;
    };

    void onMessage(QWebSocket *socket, const QByteArray &bytes);
    void onClosed(QWebSocket *socket);
    void send(QWebSocket *socket, const QByteArray &bytes);
    [[nodiscard]] bool mayJoin(const Connection &connection, const QString &channel) const;

    TokenCheck m_check;
    ChannelCheck m_channelCheck;
    QHash<QWebSocket *, Connection> m_connections;
    QHash<QString, int> m_subscribeRequests;
    QHash<QString, int> m_unsubscribeRequests;
    bool m_clientPublishAllowed = false;
};

} // namespace qvn
