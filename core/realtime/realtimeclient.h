// SPDX-License-Identifier: MIT
#pragma once

#include "core/realtime/reconnectbackoff.h"
#include "platform/clock/clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWebSocket;

namespace qvn {

/// The one shared connection to the real-time relay, multiplexing channels for all
/// subscribers (location sharing, group lunch, occupancy, bundle announcements).
///
/// Lives on the main thread; every handler is called there. The handler table outlives
/// connections: after every (re)connect each channel that has handlers is subscribed once.
/// A dropped connection is retried with capped exponential back-off and jitter while a
/// session exists; `disconnect()` stops that until the next `connect()`.
///
/// Every wait (the retry back-off, the ping interval, the handshake and pong timeouts) runs on
/// the `Clock` given at construction, which must outlive the client; without one the client
/// keeps a system clock of its own.
///
/// The connection token is fetched through `Hooks::fetchConnectionToken` (the app passes
/// the API client's "/api/realtime/token" call) and is never logged.
class RealtimeClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    using DataHandler = std::function<void(const QByteArray &payload)>;
    using SubscribedHandler = std::function<void()>;

    struct Handler
    {
        DataHandler onData;
        SubscribedHandler onSubscribed; ///< may be empty
    };

    /// What the client needs of the app; all called on the main thread.
    struct Hooks
    {
        /// True while the user holds a session token; without one `connect()` does nothing.
        std::function<bool()> hasSessionToken;
        /// A fresh connection token, or nullopt when the server gave none.
        std::function<QCoro::Task<std::optional<QString>>()> fetchConnectionToken;
        /// The WebSocket address, decided at each connect (direct route or base URL).
        std::function<QUrl()> webSocketUrl;
    };

    struct Options
    {
        int initialBackoffMs = 1000;
        int maxBackoffMs = 30000;
        int pingIntervalMs = 25000;
        int pongTimeoutMs = 10000;
    };

    explicit RealtimeClient(Hooks hooks, QObject *parent = nullptr);
    RealtimeClient(Hooks hooks, Options options, QObject *parent = nullptr);
    RealtimeClient(Hooks hooks, Options options, Clock &clock, QObject *parent = nullptr);
    ~RealtimeClient() override;

    /// channel → handler token → handler.
    [[nodiscard]] const QHash<QString, QHash<QUuid, Handler>> &handlers() const { return m_handlers; }

    /// Puts a handler into the table under the given token without connecting or
    /// subscribing (callers that do those steps themselves).
    void addHandler(
        const QString &channel, const QUuid &token, DataHandler onData, SubscribedHandler onSubscribed = {});

    /// Registers the handlers under a fresh token, connects when needed and subscribes
    /// the channel. Returns the token for `removeHandler`.
    QUuid subscribe(const QString &channel, DataHandler onData, SubscribedHandler onSubscribed = {});

    /// Removes one handler; when the channel has none left it is unsubscribed and its
    /// subscription dropped.
    void removeHandler(const QString &channel, const QUuid &token);

    /// Connects unless a connection exists (or is being made, or waits for a retry) or no
    /// session token is held.
    void connect();

    /// Creates the channel's subscription once and subscribes it (now, or as soon as the
    /// connection is up); does nothing when the subscription exists.
    void subscribeChannel(const QString &channel);

    /// Closes the connection and stops retrying. Handlers stay in the table.
    void disconnect();

    [[nodiscard]] bool isConnected() const { return m_state == State::Connected; }
    /// Channels with a client-side subscription on the current connection.
    [[nodiscard]] QSet<QString> subscriptions() const { return m_subscriptions; }

Q_SIGNALS:
    void isConnectedChanged();

private:
    enum class State { Idle, FetchingToken, Opening, Handshaking, Connected, WaitingToRetry };

    QCoro::Task<> openConnection(quint64 generation);
    void onSocketConnected();
    void onSocketClosed();
    void onBinaryMessage(const QByteArray &message);
    void onConnected();
    void deliver(const QString &channel, const QByteArray &payload);
    void notifySubscribed(const QString &channel);
    void sendFrameBytes(const QByteArray &bytes);
    void sendSubscribe(const QString &channel);
    void sendPing();
    void schedulePing();
    void startPongTimeout();
    void cancelCall(Clock::Token &call);
    void scheduleRetry();
    void dropSocket();
    void setState(State state);
    void logOnce(const QString &key, const QString &message);

    Hooks m_hooks;
    Options m_options;
    std::unique_ptr<Clock> m_ownClock; ///< when none was given
    Clock *m_clock;
    ReconnectBackoff m_backoff;
    State m_state = State::Idle;
    quint64 m_generation = 0;
    QHash<QString, QHash<QUuid, Handler>> m_handlers;
    QSet<QString> m_subscriptions;
    QPointer<QWebSocket> m_socket;
    QString m_pendingToken;
    // Pending calls on the clock; 0 when none waits.
    Clock::Token m_retryCall = 0;
    Clock::Token m_pingCall = 0;
    Clock::Token m_pongCall = 0;
    quint64 m_pingNonce = 0;
    QSet<QString> m_loggedOnce;
};

} // namespace qvn
