// SPDX-License-Identifier: MIT
#include "shell/signin/portalcookiejar.h"

#include "core/portalauth.h"

namespace qvn {

void PortalCookieJar::put(const QNetworkCookie &cookie)
{
    // insertCookie would refuse a replacement of an existing name, domain and path.
    if (!insertCookie(cookie))
        updateCookie(cookie);
}

void PortalCookieJar::removeForHost(const QString &host)
{
    for (const QNetworkCookie &cookie : allCookies()) {
        if (PortalAuth::cookieMatchesHost(cookie.domain(), host))
            deleteCookie(cookie);
    }
}

} // namespace qvn

#include "moc_portalcookiejar.cpp"
