// SPDX-License-Identifier: MIT
#include "platform/appentry/singleinstance.h"

#include "platform/appentry/logging.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <sys/socket.h>
#include <unistd.h>

namespace qvn {

namespace {

constexpr qsizetype kHeaderBytes = 4;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

/// True when the process at the other end of `descriptor` runs as this process's user.
bool isSameUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray message(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    return message + payload;
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : AppEntry(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QStringLiteral("/quorvane.instance");
}

bool SingleInstance::isPrimary() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Role SingleInstance::start(const EntryRequest &request, int timeoutMs)
{
    if (isPrimary())
        return Role::Primary;
    // Two launches at once may both find nobody: the one that loses the race to listen hands
    // over to the winner on its second round.
    for (int round = 0; round < 2; ++round) {
        switch (handOver(request, timeoutMs)) {
        case HandOver::Done:
            return Role::HandedOver;
        case HandOver::Failed:
            return Role::Failed;
        case HandOver::NobodyListening:
            break;
        }
        if (listen())
            return Role::Primary;
    }
    return Role::Failed;
}

SingleInstance::HandOver SingleInstance::handOver(const EntryRequest &request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
            return HandOver::NobodyListening;
        case QLocalSocket::ConnectionRefusedError:
            // Left by an instance that crashed: nobody listens on it any more.
            qCInfo(lcAppEntry) << "removing the stale instance socket" << m_socketPath;
            QLocalServer::removeServer(m_socketPath);
            return HandOver::NobodyListening;
        default:
            m_error = QStringLiteral("cannot reach the running instance: ") + socket.errorString();
            return HandOver::Failed;
        }
    }
    socket.write(framed(request.encode()));
    QByteArray answer;
    while (socket.waitForReadyRead(timeoutMs)) {
        answer += socket.readAll();
        if (answer.size() >= kAnswer.size())
            break;
    }
    if (answer.startsWith(kAnswer))
        return HandOver::Done;
    m_error = QStringLiteral("the running instance did not take the request");
    return HandOver::Failed;
}

bool SingleInstance::listen()
{
    // Bound in place rather than renamed over the path (as Qt's access options do), so that of
    // two launches racing to listen the second fails and hands over to the first.
    auto *server = new QLocalServer(this);
    if (!server->listen(m_socketPath)) {
        m_error = server->errorString();
        delete server;
        return false;
    }
    // The runtime folder is private already; the socket is the user's alone as well.
    QFile::setPermissions(m_socketPath, QFile::ReadOwner | QFile::WriteOwner);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket->socketDescriptor())) {
            qCWarning(lcAppEntry) << "dropped a connection from another user";
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(m_peerTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket); // the message may be there already
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    const quint32 length = qFromBigEndian<quint32>(socket->peek(kHeaderBytes).constData());
    if (length > quint32(EntryRequest::kMaxMessageBytes)) {
        qCWarning(lcAppEntry) << "dropped an oversized request of" << length << "bytes";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qsizetype(length))
        return;
    socket->skip(kHeaderBytes);
    const std::optional<EntryRequest> request = EntryRequest::decode(socket->read(length));
    if (!request) {
        qCWarning(lcAppEntry) << "dropped a malformed request";
        socket->abort();
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(kAnswer);
    socket->disconnectFromServer();
    Q_EMIT requested(*request);
}

} // namespace qvn

#include "moc_singleinstance.cpp"
