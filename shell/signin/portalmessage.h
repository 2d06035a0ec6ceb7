// SPDX-License-Identifier: MIT
#pragma once

#include "core/appconfig.h"
#include "core/types/authrecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qvn {

/// What one message of the portal's sign-in page ("qvnAuth") means for the app. The page
/// posts, once the user is signed in, an object with the session's keys (snake_case or
/// camelCase), or an object with a "detail" text when the sign-in failed. Pure; any thread.
struct PortalMessage
{
    enum class Kind {
        Dropped, ///< not from the portal's page, or not an object: no outcome at all
        Failure, ///< an object that is no session: `detail` says why
        Session, ///< a session: `session`
    };

    Kind kind = Kind::Dropped;
    QString detail;
    SSOSessionDTO session;

    /// The failure text when the page gives no "detail" string, or a blank one.
    static constexpr const char *kDefaultDetail = "Sign-in failed";

    /// Whether a message posted by this document may sign the app in: only the top frame's, and
    /// only when the document that posted it is of the API's own origin (`PortalOrigins`).
    /// `origin` is the posting document's `location.origin`, read when it posted, never the
    /// address the browser shows when the message arrives: a page can post and at once
    /// navigate to the API, and its message must not pass for the API's. A page of the
    /// identity provider, a framed page of any origin, or a page the user was led to elsewhere
    /// cannot hand the app a session.
    [[nodiscard]] static bool acceptsSender(const QUrl &baseURL, const QString &origin, bool mainFrame);

    /// Reads a message body (the page's object as JSON text). A body that is not a JSON object
    /// is dropped.
    [[nodiscard]] static PortalMessage decode(const QByteArray &json);

    /// `acceptsSender`, then `decode`.
    [[nodiscard]] static PortalMessage read(
        const QUrl &baseURL, const QByteArray &json, const QString &origin, bool mainFrame);
};

/// The portal's sign-in page under a base URL: its path with "auth/session" appended and the
/// one query item "client=ios" (any query of the base is replaced).
[[nodiscard]] QUrl portalPageURL(const QUrl &baseURL);

/// The configured identity providers' origins as the sheet takes them ("https://login.example").
[[nodiscard]] QStringList portalProviderOrigins(const AppConfig &config);

} // namespace qvn
