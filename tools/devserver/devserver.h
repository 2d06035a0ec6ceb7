// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devserver/devadminsecret.h"
#include "tools/devserver/devfaults.h"
#include "tools/devserver/devheldanswer.h"
#include "tools/devserver/devportal.h"
#include "tools/devserver/devrelay.h"
#include "tools/devserver/devrouter.h"
#include "tools/devserver/devstate.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTcpSocket>
#include <atomic>

namespace qvn::dev {

/// Options of a DevServer.
struct DevServerOptions
{
    /// Serve "/__dev/…": faults, reset and a request echo. For tests and demos only, and only
    /// to requests that carry the server's admin secret (DevServer::adminSecret).
    bool admin = false;
};

/// The local development server: the app's REST API on 127.0.0.1 with in-memory state and
/// seeded demo users. Handlers run on the thread the server lives on; a fault's delay holds
/// the answer on a timer (see DevResponse::holdMs), so it never blocks that thread.
/// Faults and state may be changed from any thread.
///
/// Any web page the developer opens can send requests to 127.0.0.1, so the server trusts no
/// request for being local: one whose "Host" is not 127.0.0.1 or localhost with this server's
/// port is refused with 421 (a page on a name that resolves to 127.0.0.1 reaches the server
/// under its own name); "/__dev/…" answers 403 without the admin secret in
/// kAdminSecretHeader (a page can neither know it nor send that header without the server's
/// leave, which it never gives); a body of another type than its route reads is refused
/// with 415 (see DevRouter::Body).
class DevServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Options = DevServerOptions;

    explicit DevServer(Options options = {}, QObject *parent = nullptr);
    ~DevServer() override;

    /// The secret "/__dev/…" requests must carry in kAdminSecretHeader: 32 random hex
    /// characters, new for each server; empty when the admin routes are off. Any thread.
    [[nodiscard]] QByteArray adminSecret() const { return m_adminSecret; }

    /// Listens on 127.0.0.1 only; port 0 picks a free one. The port, or 0 on failure.
    quint16 listenLocal(quint16 port);
    /// As if the server had stopped: stops listening and closes every open connection, so a
    /// client's next request is refused; the state stays. `listenLocal` with the same port
    /// starts it again. Server's thread.
    void stopListening();

    void setFaults(const DevFaults &faults);
    [[nodiscard]] DevFaults faults() const;
    [[nodiscard]] DevState &state() { return m_state; }
    /// Requests answered so far (admin requests included). A request counts once its handler
    /// ran (a held answer: once it is held), so whoever reads a count sees its changes too.
    [[nodiscard]] int requestCount() const { return m_requests.load(); }
    /// Requests answered so far per path (the path alone, without its query); any thread. Tests
    /// read what a flow sent, for example that a screenshot's reading sent only catalogue searches.
    [[nodiscard]] QHash<QString, int> requestCountsByPath() const;
    /// Requests answered so far for one path (without its query); any thread.
    [[nodiscard]] int requests(const QString &path) const;
    /// Starts the per-path counts from zero again; any thread.
    void resetRequestCounts();

    /// The real-time relay on this server's port ("/rt/connection/websocket" upgrades).
    /// Use it on the server's thread only (handlers, or through `publish`).
    [[nodiscard]] DevRelay &relay() { return m_relay; }
    /// Publishes on a channel from any thread; returns how many subscribers got it.
    int publish(const QString &channel, const QByteArray &data);
    /// Adds routes of a later endpoint group.
    [[nodiscard]] DevRouter &router() { return m_router; }
    /// The university portal in front of the API (off until switched on); see DevPortal.
    [[nodiscard]] DevPortal &portal() { return *m_portal; }
    /// The API's answer without the portal in front (the direct route); server's thread.
    DevResponse serveUngated(DevRequest &request);

    /// Sends the oldest `count` held answers (every one when negative), from any thread;
    /// returns how many went out. Answers whose client has gone are dropped.
    int releaseHeld(int count = -1);
    /// Answers held now (see DevResponse::holdMs); any thread.
    [[nodiscard]] int heldCount() const { return m_heldCount.load(); }

    /// From now on every answer to a request whose path starts with `pathPrefix` is held until
    /// released (admin paths "/__dev/…" never are); any thread. The server's thread keeps
    /// serving other requests meanwhile, so overlapping requests can be answered in any order.
    void holdAnswers(const QString &pathPrefix);
    /// Stops holding new answers under `pathPrefix` (an empty text: under every prefix). Answers
    /// held already stay held until released. Any thread.
    void stopHolding(const QString &pathPrefix = {});
    /// The answers held now, oldest first; any thread.
    [[nodiscard]] QList<DevHeldAnswer> heldAnswers() const;
    /// Sends one held answer, from any thread. False when there is no such answer or its client
    /// has gone (the answer is dropped then).
    bool releaseAnswer(quint64 id);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    DevResponse dispatch(DevRequest &request);
    DevResponse route(DevRequest &request);
    /// Whether a "Host" value names 127.0.0.1 or localhost with a port this server listens on.
    [[nodiscard]] bool addressedHere(const QByteArray &hostHeader);
    /// Whether the request carries the admin secret.
    [[nodiscard]] bool carriesAdminSecret(const DevRequest &request) const;
    /// How a fault changes the way an answer is sent.
    struct Reshape
    {
        std::optional<qint64> cutAfter;
        bool chunked = false;
        int delayMs = 0; ///< the answer, whichever it is, is held this long first
    };
    /// The response a fault calls for, if any; a change to the route's own answer, and the
    /// delay of either, go to `reshape` instead.
    std::optional<DevResponse> applyFaults(const DevRequest &request, Reshape &reshape);
    /// `response`, held for the fault's delay when there is one.
    [[nodiscard]] static DevResponse delayed(DevResponse response, const Reshape &reshape);

    void hold(const DevResponse &response, const DevRequest &request, QTcpSocket *socket);
    bool sendHeld(quint64 id);
    [[nodiscard]] bool heldByPrefix(const QString &path) const;

    struct HeldAnswer
    {
        DevHeldAnswer request;
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
        bool closeAfter = false; ///< a cut answer: the connection closes after the bytes
    };

    const QByteArray m_adminSecret; ///< empty: no admin routes
    DevState m_state;
    DevRelay m_relay;
    DevRouter m_router;
    DevPortal *m_portal = nullptr; ///< a child
    mutable QMutex m_faultsMutex;
    DevFaults m_faults;
    std::atomic<int> m_requests { 0 };
    mutable QMutex m_pathCountsMutex;
    QHash<QString, int> m_pathCounts;
    QList<HeldAnswer> m_held; ///< oldest first; the server's thread only
    mutable QMutex m_holdMutex;
    QStringList m_holdPrefixes;
    quint64 m_nextHeld = 1;
    std::atomic<int> m_heldCount { 0 };
};

} // namespace qvn::dev
