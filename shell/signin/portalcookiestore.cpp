// SPDX-License-Identifier: MIT
#include "shell/signin/portalcookiestore.h"

#include "core/portalauth.h"
#include "platform/clock/clock.h"
#include "platform/keychain/keychainstore.h"
#include "shell/signin/portalcookiejar.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace qvn {

namespace {
Q_LOGGING_CATEGORY(lcCookies, "qvn.signin.cookies", QtInfoMsg)
}

PortalCookieStore::PortalCookieStore(PortalCookieJar &jar, KeychainStore &keychain, Clock &clock)
    : m_jar(jar)
    , m_keychain(keychain)
    , m_clock(clock)
{
}

void PortalCookieStore::adoptWebViewCookies(const QString &host, const QList<QNetworkCookie> &webCookies)
{
    for (const QNetworkCookie &cookie : webCookies) {
        if (PortalAuth::cookieMatchesHost(cookie.domain(), host))
            m_jar.put(cookie);
    }
    save(host);
}

void PortalCookieStore::save(const QString &host)
{
    const auto data = PortalAuth::encodeCookies(m_jar.cookies(), host);
    if (!data)
        return;
    const auto written = m_keychain.write(
        *data, QLatin1String(kAccount), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    if (!written)
        qCWarning(lcCookies) << "portal cookies not kept:" << written.error();
}

void PortalCookieStore::restore(const QString &host)
{
    const auto item = m_keychain.read(QLatin1String(kAccount));
    if (!item) {
        qCWarning(lcCookies) << "portal cookies not restored:" << item.error();
        return;
    }
    if (!item.value())
        return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_clock.now() * 1000.0), Qt::UTC);
    for (const QNetworkCookie &cookie : PortalAuth::decodeCookies(*item.value(), now)) {
        if (PortalAuth::cookieMatchesHost(cookie.domain(), host))
            m_jar.put(cookie);
    }
}

void PortalCookieStore::clear(const QString &host)
{
    const auto removed = m_keychain.remove(QLatin1String(kAccount));
    if (!removed)
        qCWarning(lcCookies) << "portal cookies not deleted:" << removed.error();
    m_jar.removeForHost(host);
}

} // namespace qvn
