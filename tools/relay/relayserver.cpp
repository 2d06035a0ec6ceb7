// SPDX-License-Identifier: MIT
#include "tools/relay/relayserver.h"

#include <QWebSocket>

namespace qvn {

// Accepts WebSocket clients on its own port and passes each socket to the hub, which does the
// rest.
RelayServer::RelayServer(RelayHub::TokenCheck check, QObject *parent)
    : QObject(parent)
    , m_server(QStringLiteral("qvn-relay"), QWebSocketServer::NonSecureMode)
    , m_hub(std::move(check))
{
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        // Empties the whole queue, in case several clients are pending.
        while (QWebSocket *socket = m_server.nextPendingConnection())
            m_hub.addConnection(socket);
    });
}

bool RelayServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void RelayServer::close()
{
    // Stops accepting before the hub drops its connections.
    m_server.close();
    m_hub.closeAll();
}

} // namespace qvn

#include "moc_relayserver.cpp"
