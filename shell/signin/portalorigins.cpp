// SPDX-License-Identifier: MIT
#include "shell/signin/portalorigins.h"

#include <QHostAddress>

namespace qvn {

namespace {

// Reduces URLs to origin strings so that permission becomes an exact text comparison. The
// constructor keeps the origins that pass `trustworthy`; `allowsNavigation` brings a URL to the
// same form before looking it up, while `acceptsMessageFrom` compares the given text as it stands.
int defaultPort(const QString &scheme)
{
    return scheme == u"https" ? 443 : 80;
}

bool loopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

PortalOrigins::PortalOrigins(const QUrl &apiBaseURL, const QList<QUrl> &providerOrigins)
{
    if (trustworthy(apiBaseURL)) {
        m_api = originOf(apiBaseURL);
        m_allowed.append(m_api);
    }
    for (const QUrl &provider : providerOrigins) {
        const QString origin = originOf(provider);
        if (trustworthy(provider) && !m_allowed.contains(origin))
            m_allowed.append(origin);
    }
}

QString PortalOrigins::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    QString host = url.host(QUrl::FullyEncoded).toLower();
    // Qt returns an IPv6 host without brackets, so "::1" becomes "[::1]" before a port can follow.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString origin = scheme + QStringLiteral("://") + host;
    // A missing port and an explicit default both yield 443 for https, so both give the same
    // origin.
    const int port = url.port(defaultPort(scheme));
    if (port != defaultPort(scheme))
        origin += u':' + QString::number(port);
    return origin;
}

bool PortalOrigins::trustworthy(const QUrl &origin)
{
    if (originOf(origin).isEmpty())
        return false;
    return origin.scheme().compare(u"https", Qt::CaseInsensitive) == 0 || loopbackHost(origin.host());
}

bool PortalOrigins::allowsNavigation(const QUrl &url) const
{
    const QString origin = originOf(url);
    return !origin.isEmpty() && m_allowed.contains(origin);
}

bool PortalOrigins::acceptsMessageFrom(const QString &origin) const
{
    // Without the empty check, an empty origin would match an API origin that was left out.
    return !m_api.isEmpty() && origin == m_api;
}

} // namespace qvn
