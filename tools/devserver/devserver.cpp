// SPDX-License-Identifier: MIT
#include "tools/devserver/devserver.h"

#include "tools/devserver/devroutes.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <openssl/crypto.h>

namespace qvn::dev {

namespace {

QByteArray randomHex(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), bytes / 4);
    return random.toHex();
}

/// Whether the body, if any, is of the kind the route reads.
bool bodyFits(const DevRequest &request, DevRouter::Body body)
{
    if (request.body.isEmpty())
        return true;
    if (body == DevRouter::Body::Multipart)
        return request.header("content-type").trimmed().toLower().startsWith("multipart/form-data");
    if (body == DevRouter::Body::Ndjson)
        return request.header("content-type").trimmed().toLower().startsWith("application/x-ndjson");
    return request.hasJsonContentType();
}

const char kRelayPath[] = "/rt/connection/websocket";

const char kPortalPage[]
    = "<!DOCTYPE html><html><head><title>QHV sign-in</title></head>"
      "<body><form action=\"/auth/session\" method=\"post\"><input name=\"user\"><input "
      "type=\"password\" name=\"password\"><button>Sign in</button></form></body></html>";

} // namespace

DevServer::DevServer(Options options, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_adminSecret(options.admin ? randomHex(16) : QByteArray())
    , m_relay(this)
{
    addAuthRoutes(m_router, m_state, options.admin);
    addMeRoutes(m_router, m_state);
    addPhotoRoutes(m_router, *this);
    addSocialRoutes(m_router, m_state);
    addManifestRoutes(m_router, m_state);
    addBundleRoutes(m_router, m_state, options.admin);
    addKeyRoutes(m_router, m_state, m_relay);
    addVismoRoutes(m_router, m_state, m_relay, options.admin);
    addRealtimeRoutes(m_router, m_relay, options.admin);
    addVenueRoutes(m_router, *this);
    addTileRoutes(m_router, *this);
#ifdef QVN_DEVSERVER_TIMETABLE
    addTimetableRoutes(m_router, *this, options.admin);
#endif
    addFoodRoutes(m_router, *this, options.admin);
#ifdef QVN_DEVSERVER_NAV
    addSearchRoutes(m_router, *this);
    addRouteRoutes(m_router, *this);
    addRouteReportRoutes(m_router, *this, options.admin);
#endif
    addOccupancyRoutes(m_router, *this, options.admin);
    addMediaRoutes(m_router, *this);
    addRoomInfoRoutes(m_router, *this);
#ifdef QVN_DEVSERVER_MOTION
    addMotionRoutes(m_router, options.admin);
#endif
#ifdef QVN_DEVSERVER_CONTRIBUTE
    addContributeRoutes(m_router, *this, options.admin);
#endif
    addBeaconRoutes(m_router, *this, options.admin);
    m_portal = new DevPortal(*this);
    m_portal->addRoutes(m_router, options.admin);
    // A lunch session's channel is for its members only.
    m_relay.hub().setChannelCheck([this](const QString &userId, const QString &channel) {
        static const QString prefix = QStringLiteral("food:session_");
        if (!channel.startsWith(prefix))
            return true;
        QMutexLocker lock(&m_state.mutex);
        const DevLunchSession *session = m_state.lunch.session(channel.mid(prefix.size()));
        return session && session->memberIds.contains(userId);
    });
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections()) {
            if (auto socket = nextPendingWebSocketConnection())
                m_relay.hub().addConnection(socket.release());
        }
    });
    if (options.admin)
        addAdminRoutes(m_router, *this);
}

DevServer::~DevServer() = default;

int DevServer::publish(const QString &channel, const QByteArray &data)
{
    if (QThread::currentThread() == thread())
        return m_relay.hub().publish(channel, data);
    int receivers = 0;
    QMetaObject::invokeMethod(
        this, [&] { receivers = m_relay.hub().publish(channel, data); }, Qt::BlockingQueuedConnection);
    return receivers;
}

quint16 DevServer::listenLocal(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void DevServer::stopListening()
{
    for (QTcpServer *listener : servers())
        listener->close();
    // Connections kept alive would still reach the handlers: they end too.
    for (QTcpSocket *connection : findChildren<QTcpSocket *>())
        connection->abort();
}

void DevServer::setFaults(const DevFaults &faults)
{
    QMutexLocker lock(&m_faultsMutex);
    m_faults = faults;
}

DevFaults DevServer::faults() const
{
    QMutexLocker lock(&m_faultsMutex);
    return m_faults;
}

std::optional<DevResponse> DevServer::applyFaults(const DevRequest &request, Reshape &reshape)
{
    DevFaults faults;
    {
        QMutexLocker lock(&m_faultsMutex);
        if (!m_faults.active() || m_faults.count == 0 || !request.path.startsWith(m_faults.pathPrefix))
            return std::nullopt;
        if (m_faults.count > 0)
            --m_faults.count;
        faults = m_faults;
    }
    if (faults.delayMs > 0)
        reshape.delayMs = faults.delayMs;
    if (!faults.redirectTo.isEmpty())
        return DevResponse { 302, {}, "text/html", { { "Location", faults.redirectTo.toUtf8() } } };
    if (faults.portal == DevFaults::Portal::page)
        return DevResponse { 200, kPortalPage, "text/html; charset=utf-8", {} };
    if (faults.portal == DevFaults::Portal::redirect)
        return DevResponse { 302, {}, "text/html", { { "Location", "/auth/session?client=ios" } } };
    if (faults.errorStatus != 0)
        return DevResponse { faults.errorStatus, faults.errorBody, "application/json", {} };
    if (faults.fillerBytes > 0)
        return DevResponse { 200, QByteArray(qsizetype(faults.fillerBytes), 'x'), "application/octet-stream",
            {}, faults.chunked };
    if (faults.cutAfterBytes >= 0)
        reshape.cutAfter = faults.cutAfterBytes;
    reshape.chunked = faults.chunked;
    return std::nullopt;
}

DevResponse DevServer::delayed(DevResponse response, const Reshape &reshape)
{
    // A delay holds the answer on a timer rather than sleeping, so the server's one thread
    // goes on serving other requests (and a test's own clock can time the client out).
    if (reshape.delayMs <= 0)
        return response;
    if (!response.holdMs)
        response.holdMs = reshape.delayMs;
    else if (*response.holdMs > 0)
        *response.holdMs += reshape.delayMs;
    return response;
}

DevResponse DevServer::serveUngated(DevRequest &request)
{
    Reshape reshape;
    if (auto faulted = applyFaults(request, reshape))
        return delayed(std::move(*faulted), reshape);
    return delayed(route(request), reshape);
}

bool DevServer::addressedHere(const QByteArray &hostHeader)
{
    const QByteArray host = hostHeader.trimmed().toLower();
    const qsizetype colon = host.lastIndexOf(':');
    if (colon < 0)
        return false; // never listening on port 80, so the port is always named
    bool numeric = false;
    const uint port = host.mid(colon + 1).toUInt(&numeric);
    const QByteArray name = host.left(colon);
    return numeric && port <= 0xffff && (name == "127.0.0.1" || name == "localhost")
        && serverPorts().contains(quint16(port));
}

bool DevServer::carriesAdminSecret(const DevRequest &request) const
{
    const QByteArray given = request.header(kAdminSecretHeader);
    return !m_adminSecret.isEmpty() && given.size() == m_adminSecret.size()
        && CRYPTO_memcmp(given.constData(), m_adminSecret.constData(), size_t(given.size())) == 0;
}

DevResponse DevServer::dispatch(DevRequest &request)
{
    if (!addressedHere(request.header("host")))
        return DevResponse::error(421, QStringLiteral("This server answers only to 127.0.0.1 and localhost"));
    if (auto portalAnswer = m_portal->intercept(request))
        return *portalAnswer;
    Reshape reshape;
    if (!request.path.startsWith(u"/__dev/")) {
        if (auto faulted = applyFaults(request, reshape))
            return delayed(std::move(*faulted), reshape);
    }
    DevResponse response = route(request);
    if (response.holdMs)
        return delayed(std::move(response), reshape);
    response.chunked = response.chunked || reshape.chunked;
    if (reshape.cutAfter && !response.chunked && *reshape.cutAfter < response.body.size())
        response.cutAfter = reshape.cutAfter;
    return delayed(std::move(response), reshape);
}

DevResponse DevServer::route(DevRequest &request)
{
    // Checked here, where the direct route's listener comes in too.
    if (!m_adminSecret.isEmpty() && request.path.startsWith(u"/__dev/") && !carriesAdminSecret(request))
        return DevResponse::error(403, QStringLiteral("The admin routes need the server's admin secret"));
    const DevRouter::Match match = m_router.match(request);
    if (!match.handler)
        return DevResponse::error(match.pathKnown ? 405 : 404, QStringLiteral("Not found"));
    QMutexLocker lock(&m_state.mutex);
    if (match.access == DevRouter::Access::SignedIn) {
        const auto user = m_state.userForToken(request.token());
        if (!user)
            return DevResponse::error(401, QStringLiteral("Not signed in"));
        request.userId = *user;
    }
    lock.unlock();
    if (!bodyFits(request, match.body))
        return DevResponse::error(415,
            match.body == DevRouter::Body::Json ? QStringLiteral("The body must be sent as application/json")
                : match.body == DevRouter::Body::Multipart
                ? QStringLiteral("The body must be sent as multipart/form-data")
                : QStringLiteral("The body must be sent as application/x-ndjson"));
    return (*match.handler)(request);
}

QHash<QString, int> DevServer::requestCountsByPath() const
{
    const QMutexLocker locker(&m_pathCountsMutex);
    return m_pathCounts;
}

int DevServer::requests(const QString &path) const
{
    const QMutexLocker locker(&m_pathCountsMutex);
    return m_pathCounts.value(path);
}

void DevServer::resetRequestCounts()
{
    const QMutexLocker locker(&m_pathCountsMutex);
    m_pathCounts.clear();
}

bool DevServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Claiming a WebSocket upgrade on the relay path without answering it is how the HTTP
    // server is told to hand the connection to its WebSocket side (newWebSocketConnection).
    if (request.url().path() == QLatin1String(kRelayPath)
        && request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0
        && addressedHere(request.value("host")))
        return true;
    DevRequest devRequest = DevRequest::from(request);

    DevResponse response = dispatch(devRequest);
    // Counted once its handler ran: a test on another thread that sees the count also sees
    // what the request changed (the vote it saved, the group it made).
    ++m_requests;
    {
        const QMutexLocker locker(&m_pathCountsMutex);
        ++m_pathCounts[request.url().path()];
    }
    if (!response.holdMs && heldByPrefix(devRequest.path))
        response.holdMs = 0;
    if (response.holdMs) {
        hold(response, devRequest, socket);
        return true;
    }

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    if (!response.contentType.isEmpty())
        responder.writeHeader("Content-Type", response.contentType);
    for (const auto &[name, value] : response.headers)
        responder.writeHeader(name, value);
    if (!response.chunked) {
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
        if (response.cutAfter) {
            responder.writeBody(response.body.left(qsizetype(*response.cutAfter)));
            socket->disconnectFromHost();
            return true;
        }
        responder.writeBody(response.body);
        return true;
    }
    responder.writeHeader("Transfer-Encoding", "chunked");
    constexpr qsizetype kChunk = 16 * 1024;
    for (qsizetype at = 0; at < response.body.size(); at += kChunk) {
        const QByteArray chunk = response.body.mid(at, kChunk);
        responder.writeBody(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    }
    responder.writeBody("0\r\n\r\n");
    return true;
}

void DevServer::hold(const DevResponse &response, const DevRequest &request, QTcpSocket *socket)
{
    // Written straight to the socket later: the client sends nothing else on this connection
    // until it has the answer, so nothing can come between. A chunked or cut answer (a fault
    // after a delay) keeps its shape.
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " Held\r\n";
    if (!response.contentType.isEmpty())
        bytes += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        bytes += name + ": " + value + "\r\n";
    if (response.chunked) {
        bytes += "Transfer-Encoding: chunked\r\n\r\n";
        if (!response.body.isEmpty())
            bytes += QByteArray::number(response.body.size(), 16) + "\r\n" + response.body + "\r\n";
        bytes += "0\r\n\r\n";
    } else {
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        bytes += response.cutAfter ? response.body.left(qsizetype(*response.cutAfter)) : response.body;
    }
    const quint64 id = m_nextHeld++;
    const DevHeldAnswer described { id, request.method, request.path,
        request.query.toString(QUrl::FullyEncoded), request.body };
    m_held.append({ described, socket, bytes, response.cutAfter.has_value() });
    ++m_heldCount;
    if (*response.holdMs > 0)
        QTimer::singleShot(*response.holdMs, this, [this, id] { sendHeld(id); });
}

bool DevServer::sendHeld(quint64 id)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].request.id != id)
            continue;
        const HeldAnswer answer = m_held.takeAt(i);
        --m_heldCount;
        if (!answer.socket || answer.socket->state() != QAbstractSocket::ConnectedState)
            return false;
        answer.socket->write(answer.bytes);
        if (answer.closeAfter)
            answer.socket->disconnectFromHost();
        return true;
    }
    return false;
}

int DevServer::releaseHeld(int count)
{
    if (QThread::currentThread() != thread()) {
        int sent = 0;
        QMetaObject::invokeMethod(
            this, [&] { sent = releaseHeld(count); }, Qt::BlockingQueuedConnection);
        return sent;
    }
    int sent = 0;
    while (!m_held.isEmpty() && (count < 0 || count-- > 0))
        sent += sendHeld(m_held.first().request.id) ? 1 : 0;
    return sent;
}

bool DevServer::heldByPrefix(const QString &path) const
{
    if (path.startsWith(u"/__dev/"))
        return false;
    const QMutexLocker locker(&m_holdMutex);
    for (const QString &prefix : m_holdPrefixes) {
        if (path.startsWith(prefix))
            return true;
    }
    return false;
}

void DevServer::holdAnswers(const QString &pathPrefix)
{
    const QMutexLocker locker(&m_holdMutex);
    if (!m_holdPrefixes.contains(pathPrefix))
        m_holdPrefixes.append(pathPrefix);
}

void DevServer::stopHolding(const QString &pathPrefix)
{
    const QMutexLocker locker(&m_holdMutex);
    if (pathPrefix.isEmpty())
        m_holdPrefixes.clear();
    else
        m_holdPrefixes.removeAll(pathPrefix);
}

QList<DevHeldAnswer> DevServer::heldAnswers() const
{
    if (QThread::currentThread() != thread()) {
        QList<DevHeldAnswer> answers;
        QMetaObject::invokeMethod(
            const_cast<DevServer *>(this), [&] { answers = heldAnswers(); }, Qt::BlockingQueuedConnection);
        return answers;
    }
    QList<DevHeldAnswer> answers;
    for (const HeldAnswer &held : m_held) {
        answers.append(held.request);
        answers.last().clientGone = !held.socket || held.socket->state() != QAbstractSocket::ConnectedState;
    }
    return answers;
}

bool DevServer::releaseAnswer(quint64 id)
{
    if (QThread::currentThread() != thread()) {
        bool sent = false;
        QMetaObject::invokeMethod(
            this, [&] { sent = releaseAnswer(id); }, Qt::BlockingQueuedConnection);
        return sent;
    }
    return sendHeld(id);
}

void DevServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace qvn::dev

#include "moc_devserver.cpp"
