// SPDX-License-Identifier: MIT
#include "shell/signin/portalnavigation.h"

#include <QLoggingCategory>

namespace qvn {

namespace {

// Decides which addresses the sign-in browser's top frame may open, and holds the state the sheet
// shows. The page URL and the provider list feed `rebuild`, which makes the `PortalOrigins` that
// `requestNavigation` asks. Until one of them is set nothing is allowed, so they must be set
// before the first navigation. The setters ignore an equal value, so signals mark real changes.
Q_LOGGING_CATEGORY(lcNavigation, "qvn.signin.navigation", QtInfoMsg)

/// "host" or "host:port" of an http(s) URL; empty for anything else.
QString hostOf(const QUrl &url)
{
    const QString origin = PortalOrigins::originOf(url);
    const qsizetype start = origin.indexOf(QStringLiteral("://"));
    return start < 0 ? QString() : origin.mid(start + 3);
}

} // namespace

void PortalNavigation::setPageUrl(const QUrl &url)
{
    if (m_pageUrl == url)
        return;
    m_pageUrl = url;
    rebuild();
}

void PortalNavigation::setProviderOrigins(const QStringList &origins)
{
    if (m_providerOrigins == origins)
        return;
    m_providerOrigins = origins;
    rebuild();
}

void PortalNavigation::rebuild()
{
    QList<QUrl> providers;
    for (const QString &origin : std::as_const(m_providerOrigins))
        providers.append(QUrl(origin));
    m_origins = PortalOrigins(m_pageUrl, providers);
    Q_EMIT originsChanged();
}

void PortalNavigation::setCurrentUrl(const QUrl &url)
{
    if (m_currentUrl == url)
        return;
    m_currentUrl = url;
    Q_EMIT currentUrlChanged();
}

QString PortalNavigation::hostText() const
{
    return hostOf(m_currentUrl);
}

bool PortalNavigation::secure() const
{
    // An empty address has an empty scheme, so this is false before the first page.
    return m_currentUrl.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

bool PortalNavigation::requestNavigation(const QUrl &url)
{
    if (m_origins.allowsNavigation(url)) {
        setRefusal({});
        return true;
    }
    // Only the origin: the rest of the address may carry a code or a token.
    const QString host = hostOf(url);
    qCInfo(lcNavigation) << "sign-in browser refused to open"
                         << (host.isEmpty() ? url.scheme() + u':' : PortalOrigins::originOf(url));
    // Without a host there is no name to show, as with a "data:" address, so the general text is
    // used.
    setRefusal(host.isEmpty() ? tr("The sign-in page tried to leave the sign-in. It was stopped.")
                              : tr("%1 is not part of the sign-in, so it was not opened.").arg(host));
    return false;
}

void PortalNavigation::refuseWindow(const QUrl &url)
{
    // The address serves the log only: a window is refused even for an allowed origin.
    qCInfo(lcNavigation) << "sign-in browser refused a new window for" << PortalOrigins::originOf(url);
    setRefusal(tr("The sign-in page cannot open other windows."));
}

void PortalNavigation::clearRefusal()
{
    setRefusal({});
}

void PortalNavigation::setRefusal(const QString &text)
{
    // Repeating the same refusal emits nothing, so the sheet is told once.
    if (m_refusal == text)
        return;
    m_refusal = text;
    Q_EMIT refusalChanged();
}

} // namespace qvn

#include "moc_portalnavigation.cpp"
