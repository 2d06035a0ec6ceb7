// SPDX-License-Identifier: MIT
#include "portalbrowser.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>

namespace qvn {

// Keeps an in-memory browser profile and mirrors its cookies in a list. Changes in the cookie
// store arrive in `added` and `removed`, which update `m_cookies` and then pass the change on as
// plain-value signals. `attach` wires a bridge to those signals and replays the list to it, so a
// bridge that comes late still learns the present cookies. `clearWebData` swaps the profile for a
// new one from `makeProfile`.
PortalBrowser::PortalBrowser(QObject *parent)
    : QObject(parent)
    , m_profile(makeProfile())
{
}

QQuickWebEngineProfile *PortalBrowser::makeProfile()
{
    auto *profile = new QQuickWebEngineProfile(this);
    profile->setOffTheRecord(true);
    profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    QWebEngineCookieStore *store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &PortalBrowser::added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &PortalBrowser::removed);
    // Asked for after the two connections, so that cookies the store already holds come in through
    // `added`.
    store->loadAllCookies();
    return profile;
}

PortalBrowser::~PortalBrowser() = default;

PortalBrowser *PortalBrowser::create(QQmlEngine *engine, QJSEngine *)
{
    return new PortalBrowser(engine);
}

void PortalBrowser::attach(QObject *bridge)
{
    // A second attach would double the connections, and the bridge would then get the changes
    // twice.
    if (!bridge || m_bridges.contains(bridge))
        return;
    m_bridges.append(bridge);
    connect(this, SIGNAL(cookieAdded(QString, QString, QString, QString, bool, bool, double)), bridge,
        SLOT(cookieAdded(QString, QString, QString, QString, bool, bool, double)));
    connect(this, SIGNAL(cookieRemoved(QString, QString, QString)), bridge,
        SLOT(cookieRemoved(QString, QString, QString)));
    connect(bridge, SIGNAL(webDataClearRequested()), this, SLOT(clearWebData()));
    QMetaObject::invokeMethod(bridge, "markBrowserLoaded");
    // Called on this bridge directly, since emitting the signal would repeat the cookies to the
    // bridges attached earlier.
    for (const QNetworkCookie &cookie : std::as_const(m_cookies)) {
        QMetaObject::invokeMethod(bridge, "cookieAdded", Q_ARG(QString, QString::fromUtf8(cookie.name())),
            Q_ARG(QString, QString::fromUtf8(cookie.value())), Q_ARG(QString, cookie.domain()),
            Q_ARG(QString, cookie.path()), Q_ARG(bool, cookie.isSecure()), Q_ARG(bool, cookie.isHttpOnly()),
            Q_ARG(double,
                cookie.isSessionCookie() ? -1.0
                                         : double(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0));
    }
}

void PortalBrowser::clearWebData()
{
    QQuickWebEngineProfile *old = m_profile;
    QWebEngineCookieStore *store = old->cookieStore();
    // Every cookie, the provider's as much as the portal's: the profile serves nothing else.
    // They are reported removed now; the old store's own reports would come after the swap.
    disconnect(store, nullptr, this, nullptr);
    store->deleteAllCookies();
    old->clearHttpCache();
    // The list is emptied before the signals go out, so a slot that attaches a bridge meanwhile
    // does not replay cookies already forgotten.
    const QList<QNetworkCookie> cookies = std::exchange(m_cookies, {});
    for (const QNetworkCookie &cookie : cookies)
        Q_EMIT cookieRemoved(QString::fromUtf8(cookie.name()), cookie.domain(), cookie.path());
    m_profile = makeProfile();
    Q_EMIT profileChanged();
    // The views bound to `profile` have left the old one by now.
    old->deleteLater();
}

void PortalBrowser::added(const QNetworkCookie &cookie)
{
    // Same name, domain and path means the same cookie: a new value replaces the held one, so the
    // list has one entry per cookie.
    m_cookies.removeIf([&cookie](const QNetworkCookie &held) { return held.hasSameIdentifier(cookie); });
    m_cookies.append(cookie);
    // Expiry goes out in seconds since the epoch, or -1 for a session cookie, which has no date:
    // 1500 ms is sent as 1.5.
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

#include "moc_portalbrowser.cpp"
