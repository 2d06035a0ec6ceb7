// SPDX-License-Identifier: MIT
#pragma once

#include "tools/relay/relayhub.h"

#include <QHash>
#include <QMutex>
#include <atomic>

namespace qvn::dev {

/// The dev server's real-time relay: issues connection tokens to signed-in users and serves
/// the WebSocket connections the HTTP server upgrades. Lives on the server's thread.
/// A connection token is good for one connection and for 60 s.
class DevRelay
{
public:
    /// The hub becomes a child of `owner`, so it follows the server to its thread.
    explicit DevRelay(QObject *owner);

    /// A fresh connection token for the user.
    [[nodiscard]] QString issueToken(const QString &userId);
    [[nodiscard]] RelayHub &hub() { return *m_hub; }

    /// The relay as if it were gone: closes every connection (on the server's thread) and
    /// refuses connections until set back, so clients fall back to the inbox.
    void setDown(bool down);
    [[nodiscard]] bool isDown() const { return m_down.load(); }

private:
    [[nodiscard]] std::optional<QString> redeem(const QString &token);

    struct Issued
    {
        QString userId;
        qint64 expiresAtMs = 0;
    };
    QMutex m_mutex;
    QHash<QString, Issued> m_tokens;
    RelayHub *m_hub; ///< owned by the server object
    std::atomic<bool> m_down { false };
};

} // namespace qvn::dev
