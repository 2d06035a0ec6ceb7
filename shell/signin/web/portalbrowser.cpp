// SPDX-License-Identifier: MIT
#include "portalbrowser.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>

namespace qvn {

namespace {

/// The app's host rule, restated here because the plugin links nothing of the app: a domain,
/// lower-cased and without leading or trailing dots, that is the host or ends it after a dot.
bool matchesHost(const QString &domain, const QString &host)
{
    QString bare = domain.toLower();
    while (bare.startsWith(u'.'))
        bare.remove(0, 1);
    while (bare.endsWith(u'.'))
        bare.chop(1);
    const QString lowerHost = host.toLower();
    if (bare.isEmpty() || lowerHost.isEmpty())
        return false;
    return lowerHost == bare || lowerHost.endsWith(u'.' + bare);
}

} // namespace

PortalBrowser::PortalBrowser(QObject *parent)
    : QObject(parent)
    , m_profile(new QQuickWebEngineProfile(this))
{
    m_profile->setOffTheRecord(true);
    m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    QWebEngineCookieStore *store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &PortalBrowser::added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &PortalBrowser::removed);
    store->loadAllCookies();
}

PortalBrowser::~PortalBrowser() = default;

PortalBrowser *PortalBrowser::create(QQmlEngine *engine, QJSEngine *)
{
    return new PortalBrowser(engine);
}

void PortalBrowser::attach(QObject *bridge)
{
    if (!bridge || m_bridges.contains(bridge))
        return;
    m_bridges.append(bridge);
    connect(this, SIGNAL(cookieAdded(QString, QString, QString, QString, bool, bool, double)), bridge,
        SLOT(cookieAdded(QString, QString, QString, QString, bool, bool, double)));
    connect(this, SIGNAL(cookieRemoved(QString, QString, QString)), bridge,
        SLOT(cookieRemoved(QString, QString, QString)));
    connect(bridge, SIGNAL(webDataClearRequested(QString)), this, SLOT(clearWebData(QString)));
    QMetaObject::invokeMethod(bridge, "markBrowserLoaded");
    for (const QNetworkCookie &cookie : std::as_const(m_cookies)) {
        QMetaObject::invokeMethod(bridge, "cookieAdded", Q_ARG(QString, QString::fromUtf8(cookie.name())),
            Q_ARG(QString, QString::fromUtf8(cookie.value())), Q_ARG(QString, cookie.domain()),
            Q_ARG(QString, cookie.path()), Q_ARG(bool, cookie.isSecure()), Q_ARG(bool, cookie.isHttpOnly()),
            Q_ARG(double,
                cookie.isSessionCookie() ? -1.0
                                         : double(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0));
    }
}

void PortalBrowser::clearWebData(const QString &host)
{
    QWebEngineCookieStore *store = m_profile->cookieStore();
    const QList<QNetworkCookie> cookies = m_cookies;
    for (const QNetworkCookie &cookie : cookies) {
        if (matchesHost(cookie.domain(), host))
            store->deleteCookie(cookie);
    }
    m_profile->clearHttpCache();
}

void PortalBrowser::added(const QNetworkCookie &cookie)
{
    m_cookies.removeIf([&cookie](const QNetworkCookie &held) { return held.hasSameIdentifier(cookie); });
    m_cookies.append(cookie);
    Q_EMIT cookieAdded(QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value()), cookie.domain(),
        cookie.path(), cookie.isSecure(), cookie.isHttpOnly(),
        cookie.isSessionCookie() ? -1.0 : double(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0);
}

void PortalBrowser::removed(const QNetworkCookie &cookie)
{
    m_cookies.removeIf([&cookie](const QNetworkCookie &held) { return held.hasSameIdentifier(cookie); });
    Q_EMIT cookieRemoved(QString::fromUtf8(cookie.name()), cookie.domain(), cookie.path());
}

} // namespace qvn
