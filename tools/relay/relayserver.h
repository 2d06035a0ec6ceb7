// SPDX-License-Identifier: MIT
#pragma once

#include "tools/relay/relayhub.h"

#include <QWebSocketServer>

namespace qvn {

/// A stand-alone relay on a WebSocket server of its own (the dev server mounts the hub on
/// its HTTP port instead). Listens on 127.0.0.1 only.
class RelayServer : public QObject
{
    Q_OBJECT

public:
    explicit RelayServer(RelayHub::TokenCheck check, QObject *parent = nullptr);

    /// Starts listening; port 0 picks a free one. Returns false when the port is taken.
    bool listen(quint16 port = 0);
    void close();
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] RelayHub &hub() { return m_hub; }

private:
    QWebSocketServer m_server;
    RelayHub m_hub;
};

} // namespace qvn
