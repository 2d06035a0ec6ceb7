// SPDX-License-Identifier: MIT
#include "shell/signin/portalwebbridge.h"

#include "core/portalauth.h"
#include "shell/signin/browsersandbox.h"

#include <QDateTime>
#include <QQmlEngine>
#include <cmath>

namespace qvn {

namespace {

// Mirrors the sign-in browser's cookies as plain values and prepares the environment the browser
// engine starts in. The browser reports each cookie set or removed, and this helper decides which
// held entry a report means: name and path must match exactly, the domain in any case. The
// hand-over reads the resulting list, and a full sign-out empties it and signals the browser to
// clear its own data. The engine must be prepared before its first view, because it reads its
// flags only once.
bool sameCookie(const QNetworkCookie &cookie, const QString &name, const QString &domain, const QString &path)
{
    return cookie.name() == name.toUtf8() && cookie.domain().compare(domain, Qt::CaseInsensitive) == 0
        && cookie.path() == path;
}

} // namespace

PortalWebBridge &PortalWebBridge::instance()
{
    static PortalWebBridge *bridge = new PortalWebBridge; // lives for the process
    return *bridge;
}

PortalWebBridge *PortalWebBridge::create(QQmlEngine *, QJSEngine *)
{
    PortalWebBridge *bridge = &instance();
    QQmlEngine::setObjectOwnership(bridge, QQmlEngine::CppOwnership);
    return bridge;
}

void PortalWebBridge::clearWebData()
{
    // The mirror is emptied before the signal, so a listener that reads it already finds no
    // cookies.
    m_cookies.clear();
    Q_EMIT webDataClearRequested();
}

void PortalWebBridge::cookieAdded(const QString &name, const QString &value, const QString &domain,
    const QString &path, bool secure, bool httpOnly, double expires)
{
    if (name.isEmpty())
        return;
    QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
    cookie.setDomain(domain);
    // An empty path becomes "/" here and in `cookieRemoved`, so that a removal finds the cookie it
    // means.
    cookie.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    cookie.setSecure(secure);
    cookie.setHttpOnly(httpOnly);
    // Seconds become milliseconds: 1700000000.5 gives 1700000000500. A negative or non-finite
    // value sets no date, which leaves a session cookie.
    if (std::isfinite(expires) && expires >= 0)
        cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(qint64(expires * 1000.0), Qt::UTC));
    // Dropping the held cookie first keeps one entry per name, domain and path; the new value goes
    // to the end of the list.
    m_cookies.removeIf(
        [&](const QNetworkCookie &held) { return sameCookie(held, name, domain, cookie.path()); });
    m_cookies.append(cookie);
}

void PortalWebBridge::cookieRemoved(const QString &name, const QString &domain, const QString &path)
{
    m_cookies.removeIf([&](const QNetworkCookie &held) {
        return sameCookie(held, name, domain, path.isEmpty() ? QStringLiteral("/") : path);
    });
}

QStringList PortalWebBridge::engineSwitches()
{
    return { QStringLiteral("--no-unsandboxed-zygote") };
}

bool PortalWebBridge::prepareBrowserEngine()
{
    // The first call settles the answer for the process, a refusal included; later calls do not
    // apply the sandbox again.
    if (!m_browserMayStart)
        m_browserMayStart = BrowserSandbox::apply() != BrowserSandbox::State::Unavailable;
    if (!*m_browserMayStart)
        return false;
    static constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    QStringList words = qEnvironmentVariable(kVariable).split(u' ', Qt::SkipEmptyParts);
    for (const QString &engineSwitch : engineSwitches()) {
        // Whole words are compared, so flags set from outside stay and a repeated call adds
        // nothing twice.
        if (!words.contains(engineSwitch))
            words.append(engineSwitch);
    }
    qputenv(kVariable, words.join(u' ').toLocal8Bit());
    return true;
}

void PortalWebBridge::markBrowserLoaded()
{
    if (m_browserLoaded)
        return;
    m_browserLoaded = true;
    Q_EMIT browserLoadedChanged();
}

} // namespace qvn

#include "moc_portalwebbridge.cpp"
