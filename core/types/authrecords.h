// SPDX-License-Identifier: MIT
#pragma once

// Records of the sign-in mode and of a session delivered by the university portal.

#include "core/types/jsoncodec.h"

namespace qvn {

/// Answer of GET "/api/auth/mode": which sign-in methods the server accepts and where the
/// direct route past the portal is. `portalOnly` is never on the wire: false in every decoded
/// record, true only in `portalOnlyRecord()`, which stands for the portal answering instead
/// of the API. A decoded record whose `sources` name the portal but not "password" is
/// portal-only too for the onboarding, which decides from `sources`.
struct AuthModeDTO
{
    QString authMode; ///< the server's name for its mode; not interpreted
    std::optional<QList<QString>> sources; ///< "proxy-headers" (portal), "password"
    std::optional<QString> sessionUrl; ///< decoded only
    std::optional<QString> directBaseUrl;
    bool portalOnly = false;

    /// The one shared record of an intercepted answer: "proxy-headers", sources
    /// ["proxy-headers"], session URL "/auth/session", no direct route, portal-only.
    [[nodiscard]] static const AuthModeDTO &portalOnlyRecord();
    [[nodiscard]] bool hasSource(QStringView source) const
    {
        return sources && sources->contains(source.toString());
    }
    friend bool operator==(const AuthModeDTO &, const AuthModeDTO &) = default;
};

/// The session the portal's sign-in page delivers. Its identity is `userId`.
struct SSOSessionDTO
{
    QString token;
    QString userId;
    QString username;
    std::optional<QString> displayName;
    std::optional<QString> role;
    std::optional<QString> src;
    std::optional<bool> onboarded;
    bool hasAccountKey = false; ///< the server holds a wrapped account key for the user
    QString e2e; ///< the secret that wraps it: "password" or "passphrase"
    friend bool operator==(const SSOSessionDTO &, const SSOSessionDTO &) = default;
};

// Codable records: their field tables and codecs are compiled once, in authrecords.cpp.
QVN_JSON_RECORD(AuthModeDTO);
QVN_JSON_RECORD(SSOSessionDTO);

} // namespace qvn
