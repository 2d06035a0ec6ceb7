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
    /// What "/__dev/…" requests carry in kAdminSecretHeader (see DevServer::adminSecret).
    [[nodiscard]] QByteArray adminSecret() const { return m_server->adminSecret(); }
    /// Lets an API client (core's APIClient) use "/__dev/…": it sends the admin secret with
    /// every request to this server from now on. A template so this library needs no core.
    template <typename Client> void grantAdmin(Client &client) const
    {
        client.setExtraHeader(kAdminSecretHeader, adminSecret());
    }

    /// The server stops as its clients see it (DevServer::stopListening); its state stays.
    void stop();
    /// Listens on the same port again; false when something else took the port meanwhile.
    bool restart();

    // Held answers, for tests that make overlapping requests finish in an order of their
    // choosing (see DevServer::holdAnswers); safe from the test's thread.
    void holdAnswers(const QString &pathPrefix) { m_server->holdAnswers(pathPrefix); }
    void stopHolding(const QString &pathPrefix = {}) { m_server->stopHolding(pathPrefix); }
    [[nodiscard]] QList<DevHeldAnswer> heldAnswers() const { return m_server->heldAnswers(); }
    bool releaseAnswer(quint64 id) { return m_server->releaseAnswer(id); }
    /// Requests answered so far for one path (without its query).
    [[nodiscard]] int requests(const QString &path) const { return m_server->requests(path); }

private:
    QThread m_thread;
    DevServer *m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace qvn::dev
