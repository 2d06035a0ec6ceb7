// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devserver/devserver.h"

#include <QThread>
#include <QUrl>

namespace qvn::dev {

/// A DevServer on a thread of its own, listening on 127.0.0.1 at a free port, for in-process
/// tests: its handlers (and fault delays) never block the client's event loop. The server is
/// created, listens and is destroyed on that thread.
class DevServerThread
{
public:
    explicit DevServerThread(DevServerOptions options = DevServerOptions { true });
    ~DevServerThread();
    DevServerThread(const DevServerThread &) = delete;
    DevServerThread &operator=(const DevServerThread &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    [[nodiscard]] QUrl baseURL() const;
    /// Faults and state are safe to change from the test's thread.
    [[nodiscard]] DevServer &server() { return *m_server; }

private:
    QThread m_thread;
    DevServer *m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace qvn::dev
