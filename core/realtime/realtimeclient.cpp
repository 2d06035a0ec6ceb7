// SPDX-License-Identifier: MIT
#include "core/realtime/realtimeclient.h"

#include "core/realtime/realtimeframes.h"
#include "platform/clock/systemclock.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QWebSocket>
#include <algorithm>
#include <utility>

// Keeps one WebSocket to the relay alive and shares it among the handlers of many channels.
// `connect` starts a coroutine that fetches a token and opens the socket; the token then goes out
// in a Connect frame, and the relay's Connected answer leads to subscribing the channels. Failures
// on the way, and silence later, end in `scheduleRetry`, which drops the socket and calls
// `connect` again after a back-off. `m_state` decides which events count, and `m_generation` tells
// a token fetch that it was overtaken. Handlers survive a reconnect, while subscriptions belong to
// one connection and are rebuilt from the handlers.
Q_LOGGING_CATEGORY(lcRealtime, "qvn.core.realtime")

namespace qvn {

RealtimeClient::RealtimeClient(Hooks hooks, QObject *parent)
    : RealtimeClient(std::move(hooks), Options {}, parent)
{
}

// `m_clock` takes its pointer from `m_ownClock`, which works because the header declares
// `m_ownClock` first and members are initialised in that order.
RealtimeClient::RealtimeClient(Hooks hooks, Options options, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_options(options)
    , m_ownClock(std::make_unique<SystemClock>())
    , m_clock(m_ownClock.get())
    , m_backoff(options.initialBackoffMs, options.maxBackoffMs)
{
}

RealtimeClient::RealtimeClient(Hooks hooks, Options options, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_options(options)
    , m_clock(&clock)
    , m_backoff(options.initialBackoffMs, options.maxBackoffMs)
{
}

RealtimeClient::~RealtimeClient()
{
    ++m_generation;
    cancelCall(m_retryCall); // the clock may outlive us: nothing of ours may stay on it
    dropSocket();
}

void RealtimeClient::cancelCall(Clock::Token &call)
{
    // The token is set to 0 before the call is cancelled, so the same token is never cancelled
    // twice.
    if (call != 0)
        m_clock->cancel(std::exchange(call, 0));
}

void RealtimeClient::addHandler(
    const QString &channel, const QUuid &token, DataHandler onData, SubscribedHandler onSubscribed)
{
    m_handlers[channel].insert(token, Handler { std::move(onData), std::move(onSubscribed) });
}

QUuid RealtimeClient::subscribe(const QString &channel, DataHandler onData, SubscribedHandler onSubscribed)
{
    const QUuid token = QUuid::createUuid();
    addHandler(channel, token, std::move(onData), std::move(onSubscribed));
    // The order matters: `connect` can fail at once and clear the subscriptions, so the channel is
    // recorded after it. If the connection is not up yet, `onConnected` sends the subscription.
    connect();
    subscribeChannel(channel);
    return token;
}

void RealtimeClient::removeHandler(const QString &channel, const QUuid &token)
{
    auto it = m_handlers.find(channel);
    if (it == m_handlers.end())
        return;
    it->remove(token);
    if (!it->isEmpty())
        return;
    m_handlers.erase(it);
    // Offline there is nothing to send, since the next connection subscribes only what is in the
    // tables by then.
    if (m_subscriptions.remove(channel) && m_state == State::Connected)
        sendFrameBytes(realtime::encodeFrame(realtime::Unsubscribe { channel }));
}

void RealtimeClient::connect()
{
    if (m_state != State::Idle)
        return;
    if (!m_hooks.hasSessionToken || !m_hooks.hasSessionToken())
        return;
    // Set before the call because the coroutine runs at once up to its first suspension and may
    // already have moved on to WaitingToRetry, which a later assignment would overwrite.
    setState(State::FetchingToken);
    openConnection(++m_generation);
}

void RealtimeClient::subscribeChannel(const QString &channel)
{
    if (m_subscriptions.contains(channel))
        return;
    m_subscriptions.insert(channel);
    if (m_state == State::Connected)
        sendSubscribe(channel);
}

void RealtimeClient::disconnect()
{
    // A token fetch still in flight sees the new number when it resumes and ends without opening a
    // socket.
    ++m_generation;
    cancelCall(m_retryCall);
    m_subscriptions.clear();
    dropSocket();
    setState(State::Idle);
}

QCoro::Task<> RealtimeClient::openConnection(quint64 generation)
{
    QPointer<RealtimeClient> self(this);
    std::optional<QString> token;
    try {
        if (m_hooks.fetchConnectionToken)
            token = co_await m_hooks.fetchConnectionToken();
    } catch (...) {
        // A failed fetch counts as no token, so it takes the same retry path below.
        token.reset();
    }
    // `self` is tested first, because `m_generation` must not be read once the client is
    // destroyed.
    if (!self || generation != m_generation)
        co_return; // disconnected or destroyed meanwhile
    if (!token || token->isEmpty()) {
        logOnce(QStringLiteral("token"), QStringLiteral("no connection token; will retry"));
        scheduleRetry();
        co_return;
    }
    const QUrl url = m_hooks.webSocketUrl ? m_hooks.webSocketUrl() : QUrl();
    if (!url.isValid() || url.isEmpty()) {
        logOnce(QStringLiteral("url"), QStringLiteral("no relay address; will retry"));
        scheduleRetry();
        co_return;
    }
    m_pendingToken = *token;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    QObject::connect(socket, &QWebSocket::connected, this, &RealtimeClient::onSocketConnected);
    // Comparing with `m_socket` ignores a socket that has since been replaced or dropped.
    QObject::connect(socket, &QWebSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState && socket == m_socket)
            onSocketClosed();
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, &RealtimeClient::onBinaryMessage);
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &) {
        logOnce(QStringLiteral("text"), QStringLiteral("ignoring a text frame from the relay"));
    });
    QObject::connect(socket, &QWebSocket::pong, this, [](quint64, const QByteArray &) {});
    setState(State::Opening);
    // The handshake must finish within the pong timeout, or the attempt counts as failed.
    startPongTimeout();
    socket->open(url);
}

void RealtimeClient::onSocketConnected()
{
    // The state changes first because `sendFrameBytes` discards frames before Handshaking.
    setState(State::Handshaking);
    sendFrameBytes(realtime::encodeFrame(realtime::Connect { m_pendingToken }));
    m_pendingToken.fill(QChar(u'\0'));
    m_pendingToken.clear();
    // The relay gets a fresh timeout to answer the Connect frame: with the defaults, 10 s for the
    // handshake and then another 10 s for this answer.
    startPongTimeout();
}

void RealtimeClient::onSocketClosed()
{
    if (m_state == State::Idle || m_state == State::WaitingToRetry)
        return;
    logOnce(QStringLiteral("closed"), QStringLiteral("relay connection closed; reconnecting"));
    scheduleRetry();
}

void RealtimeClient::onBinaryMessage(const QByteArray &message)
{
    const auto frame = realtime::decodeFrame(message);
    if (!frame) {
        logOnce(QStringLiteral("malformed"), QStringLiteral("ignoring a malformed relay frame"));
        return;
    }
    if (const auto *p = std::get_if<realtime::Publication>(&*frame)) {
        if (m_state == State::Connected)
            deliver(p->channel, p->data);
    } else if (std::holds_alternative<realtime::Connected>(*frame)) {
        // A Connected frame in any other state is ignored, so the channels are not subscribed a
        // second time.
        if (m_state == State::Handshaking)
            onConnected();
    } else if (const auto *s = std::get_if<realtime::Subscribed>(&*frame)) {
        notifySubscribed(s->channel);
    } else if (std::holds_alternative<realtime::Pong>(*frame)) {
        // Any Pong ends the wait; its nonce is not compared with the last Ping.
        cancelCall(m_pongCall);
    } else if (const auto *e = std::get_if<realtime::Error>(&*frame)) {
        // An error without a channel concerns the whole connection and leads to a retry. With a
        // channel only that subscription is removed; its handlers stay, so the next connection
        // asks for the channel again.
        if (e->channel.isEmpty()) {
            logOnce(QStringLiteral("error%1").arg(e->code),
                QStringLiteral("relay refused the connection (%1)").arg(e->code));
            scheduleRetry();
        } else {
            logOnce(QStringLiteral("refused:") + e->channel,
                QStringLiteral("relay refused channel %1").arg(e->channel));
            m_subscriptions.remove(e->channel);
        }
    } else {
        logOnce(QStringLiteral("unexpected"), QStringLiteral("ignoring an unexpected relay frame"));
    }
}

void RealtimeClient::onConnected()
{
    // The wait for the Connected answer uses the same timer slot as the wait for a Pong, so it is
    // ended here.
    cancelCall(m_pongCall);
    m_backoff.reset();
    setState(State::Connected);
    schedulePing();
    // Channels recorded while connecting are joined with those that only have handlers, each once.
    // After a retry the set starts out empty and the handlers supply the list. Sorting gives a
    // fixed order, which hash iteration does not.
    QStringList channels(m_subscriptions.begin(), m_subscriptions.end());
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
        if (!m_subscriptions.contains(it.key()))
            channels.append(it.key());
    }
    channels.sort();
    for (const QString &channel : std::as_const(channels)) {
        m_subscriptions.insert(channel);
        sendSubscribe(channel);
    }
}

void RealtimeClient::deliver(const QString &channel, const QByteArray &payload)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend() || it->isEmpty()) {
        logOnce(QStringLiteral("nohandler:") + channel,
            QStringLiteral("publication for %1 without a handler").arg(channel));
        return;
    }
    // A handler may add or remove handlers; iterate over a copy.
    const QList<Handler> targets = it->values();
    // Because of the copy, a handler removed by an earlier one in this round is still called for
    // this payload.
    for (const Handler &handler : targets) {
        if (handler.onData)
            handler.onData(payload);
    }
}

void RealtimeClient::notifySubscribed(const QString &channel)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend())
        return;
    const QList<Handler> targets = it->values();
    for (const Handler &handler : targets) {
        if (handler.onSubscribed)
            handler.onSubscribed();
    }
}

void RealtimeClient::sendFrameBytes(const QByteArray &bytes)
{
    // Frames in other states are dropped, not queued; `onConnected` sends the subscriptions later.
    if (m_socket && (m_state == State::Handshaking || m_state == State::Connected))
        m_socket->sendBinaryMessage(bytes);
}

void RealtimeClient::sendSubscribe(const QString &channel)
{
    sendFrameBytes(realtime::encodeFrame(realtime::Subscribe { channel }));
}

void RealtimeClient::sendPing()
{
    if (m_state != State::Connected)
        return;
    sendFrameBytes(realtime::encodeFrame(realtime::Ping { ++m_pingNonce }));
    // A wait already running keeps its deadline. Restarting it on each ping would let a silent
    // relay live on if the ping interval were shorter than the timeout. With the defaults, a ping
    // at 25 s without an answer ends the connection at 35 s.
    if (m_pongCall == 0)
        startPongTimeout();
    schedulePing();
}

void RealtimeClient::schedulePing()
{
    cancelCall(m_pingCall);
    m_pingCall = m_clock->callAfter(m_options.pingIntervalMs / 1000.0, [this] {
        m_pingCall = 0;
        sendPing();
    });
}

void RealtimeClient::startPongTimeout()
{
    cancelCall(m_pongCall);
    m_pongCall = m_clock->callAfter(m_options.pongTimeoutMs / 1000.0, [this] {
        m_pongCall = 0;
        logOnce(QStringLiteral("timeout"), QStringLiteral("relay stopped answering; reconnecting"));
        scheduleRetry();
    });
}

void RealtimeClient::scheduleRetry()
{
    m_subscriptions.clear();
    dropSocket();
    // Without a session the retries stop here, and a later `connect` has to start again.
    if (!m_hooks.hasSessionToken || !m_hooks.hasSessionToken()) {
        setState(State::Idle);
        return;
    }
    setState(State::WaitingToRetry);
    const int delayMs = m_backoff.nextDelayMs(QRandomGenerator::global()->generateDouble());
    cancelCall(m_retryCall);
    m_retryCall = m_clock->callAfter(delayMs / 1000.0, [this] {
        m_retryCall = 0;
        // `connect` returns early in any state but Idle, so WaitingToRetry must be left first.
        setState(State::Idle);
        connect();
    });
}

void RealtimeClient::dropSocket()
{
    cancelCall(m_pingCall);
    cancelCall(m_pongCall);
    m_pendingToken.clear();
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    // Signals are cut before `abort`, whose state change would otherwise reach `onSocketClosed`
    // and schedule another retry. Deletion is deferred because this may run inside one of the
    // socket's own signals, for instance on an Error frame.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void RealtimeClient::setState(State state)
{
    const bool wasConnected = isConnected();
    m_state = state;
    // Emitted after the assignment so listeners read the new value; steps such as FetchingToken to
    // Opening emit nothing.
    if (wasConnected != isConnected())
        Q_EMIT isConnectedChanged();
}

void RealtimeClient::logOnce(const QString &key, const QString &message)
{
    // Keys are kept for the client's lifetime, so endless retries log each cause once. Keys that
    // include a channel or code give one line for each of them.
    if (m_loggedOnce.contains(key))
        return;
    m_loggedOnce.insert(key);
    qCInfo(lcRealtime).noquote() << message;
}

} // namespace qvn

#include "moc_realtimeclient.cpp"
