// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/jsoncodec.h"

#include <QDateTime>
#include <QNetworkCookie>

namespace qvn {

/// The stored form of the university portal's cookies (kept in the keychain item
/// "qvn.sso.portalCookies" so a portal session survives a restart). Storing, restoring and
/// clearing them is the sign-in layer's; this is the record and its conversion.
class PortalAuth
{
public:
    /// One stored cookie. JSON keys exactly "name", "value", "domain", "path", "secure",
    /// "expires" (seconds since 1970, left out for a session cookie); no case conversion.
    struct StoredCookie
    {
        QString name;
        QString value;
        QString domain;
        QString path;
        bool secure = false;
        std::optional<double> expires;
        friend bool operator==(const StoredCookie &, const StoredCookie &) = default;
    };

    /// A cookie matches a host when its domain, lower-cased and without leading or trailing
    /// ".", is not empty and is the lower-cased host or its end after a ".". An empty host
    /// matches nothing.
    [[nodiscard]] static bool cookieMatchesHost(const QString &domain, const QString &host);

    /// The cookies that match the host as a JSON array; nothing when none matches.
    [[nodiscard]] static std::optional<QByteArray> encodeCookies(
        const QList<QNetworkCookie> &cookies, const QString &host);

    /// Cookies from stored data: data that does not read as a whole gives none; records that
    /// expired (expires present and not later than `now`) and records without a name are
    /// dropped.
    [[nodiscard]] static QList<QNetworkCookie> decodeCookies(const QByteArray &data, const QDateTime &now);
};

// Codable records: their field tables and codecs are compiled once, in portalauth.cpp.
QVN_JSON_RECORD(PortalAuth::StoredCookie);

} // namespace qvn
