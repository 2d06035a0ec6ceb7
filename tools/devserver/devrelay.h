// SPDX-License-Identifier: MIT
#pragma once

#include "tools/relay/relayhub.h"

#include <QHash>
#include <QMutex>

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
};

} // namespace qvn::dev
