// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qvn {

/// Which web origins the portal's sign-in browser may show in its top frame, and which one may
/// hand the app a session. Pure value; any thread.
///
/// The allowed origins are the API's (the origin of the configured base URL) and the
/// configured identity providers' origins, each taken exactly (scheme, host and port). An
/// origin counts only when it is https, or when it is plain http on the loopback interface
/// (127.0.0.0/8, ::1, "localhost"): the local development server and its stand-in provider
/// have no certificate, and traffic that never leaves the machine cannot be read on the way.
/// A configured http origin of any other host is left out, so a mistyped configuration refuses
/// the page instead of letting the sign-in travel in the clear. Only the API's own origin may
/// post a session: the provider's pages show the form, never the token.
class PortalOrigins
{
public:
    PortalOrigins() = default;
    /// `apiBaseURL`: the configured base URL (any path is ignored); `providerOrigins`: the
    /// configured providers' origins (any path is ignored).
    PortalOrigins(const QUrl &apiBaseURL, const QList<QUrl> &providerOrigins);

    /// The origin of `url` as a browser writes `location.origin`: "scheme://host" with
    /// ":port" only when it is not the scheme's default, the host lower-cased (an IPv6 address
    /// in brackets). Empty for anything but an http(s) URL with a host.
    [[nodiscard]] static QString originOf(const QUrl &url);

    /// Whether `origin` may be shown or trusted at all: https, or http on the loopback.
    [[nodiscard]] static bool trustworthy(const QUrl &origin);

    /// Whether the top frame may open `url`: its origin is one of the allowed ones.
    [[nodiscard]] bool allowsNavigation(const QUrl &url) const;

    /// Whether a message posted by a document of `origin` (its `location.origin`, exactly as
    /// the browser wrote it) may sign the app in: it is the API's origin, which is allowed.
    [[nodiscard]] bool acceptsMessageFrom(const QString &origin) const;

    /// The allowed origins, the API's first (empty when the API's is not trustworthy).
    [[nodiscard]] const QStringList &allowed() const { return m_allowed; }

private:
    QString m_api; ///< empty when the API's origin is not allowed
    QStringList m_allowed;
};

} // namespace qvn
