// SPDX-License-Identifier: MIT
#pragma once

#include <QNetworkCookieJar>

namespace qvn {

/// The API client's cookie jar (installed on `APIClient::network()`), in memory only: the
/// portal's cookies persist solely through the keychain (PortalCookieStore). Opens the jar's
/// whole list to the store. Main thread, like the network manager it belongs to.
class PortalCookieJar final : public QNetworkCookieJar
{
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    /// Every cookie held, in the jar's order.
    [[nodiscard]] QList<QNetworkCookie> cookies() const { return allCookies(); }
    /// Adds a cookie, replacing one with the same name, domain and path.
    void put(const QNetworkCookie &cookie);
    /// Deletes every cookie whose domain matches `host` (PortalAuth's host rule).
    void removeForHost(const QString &host);
};

} // namespace qvn
