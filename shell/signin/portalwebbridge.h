// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace qvn {

/// Where the sign-in browser (the `Quorvane.SignIn.Web` plugin, loaded only when a portal
/// sheet first opens and linked to no library of the app) meets the app: it mirrors the
/// browser profile's cookies here as plain values, and listens here for the sign-out's request
/// to delete the browser's data. The browser's profile is off the record, so nothing of it is
/// on disk; this mirror is what the hand-over reads.
///
/// One per process (`instance()`), the singleton `PortalWebBridge` of `Quorvane.SignIn`.
/// Main thread only.
class PortalWebBridge final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// False in screen tests that script the browser's signals: the sheet then loads no browser.
    Q_PROPERTY(bool browserEnabled READ browserEnabled CONSTANT)
    Q_PROPERTY(bool browserLoaded READ browserLoaded NOTIFY browserLoadedChanged)

public:
    [[nodiscard]] static PortalWebBridge &instance();
    static PortalWebBridge *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool browserEnabled() const { return m_browserEnabled; }
    void setBrowserEnabled(bool enabled) { m_browserEnabled = enabled; }
    [[nodiscard]] bool browserLoaded() const { return m_browserLoaded; }

    /// The browser's cookies as last reported, in the order they arrived.
    [[nodiscard]] const QList<QNetworkCookie> &cookies() const { return m_cookies; }

    /// The browser engine's command-line switches, as "--name" or "--name=value". The engine
    /// starts a helper process per kind of child before its first page, and the first open waits
    /// for them; ours are all renderers (the network service and the GPU run inside this
    /// process), so the helper for unsandboxed utility processes, which then start directly
    /// when one is needed, only competes for the cores on the way to the first page.
    [[nodiscard]] static QStringList engineSwitches();

    /// Adds `engineSwitches` to QTWEBENGINE_CHROMIUM_FLAGS, keeping what is there, and settles
    /// the sandbox (`BrowserSandbox::apply`, once per process). The engine reads both once,
    /// when its first view is made: the sheet calls this right before it loads the browser.
    /// False when the browser must not start (root without the sandbox setting, where the
    /// engine would end the program). Loads nothing of the engine itself.
    Q_INVOKABLE bool prepareBrowserEngine();

    /// Asks a loaded browser to forget everything of the portal's sign-in, the identity
    /// provider's own login included: every cookie of its profile, its cache and visited links
    /// (a full sign-out; the profile serves the portal alone). The mirror forgets its cookies
    /// at once. Without a loaded browser there is nothing to delete: its profile lives in memory.
    void clearWebData();

public Q_SLOTS:
    /// From the browser: a cookie was set (`expires` in seconds since 1970, negative for a
    /// cookie of the browsing session).
    void cookieAdded(const QString &name, const QString &value, const QString &domain, const QString &path,
        bool secure, bool httpOnly, double expires);
    void cookieRemoved(const QString &name, const QString &domain, const QString &path);
    /// From the browser, once its plugin is loaded.
    void markBrowserLoaded();

Q_SIGNALS:
    void browserLoadedChanged();
    /// For the browser: forget every cookie, the cache and visited links.
    void webDataClearRequested();

private:
    PortalWebBridge() = default;

    QList<QNetworkCookie> m_cookies;
    bool m_browserEnabled = true;
    bool m_browserLoaded = false;
    std::optional<bool> m_browserMayStart; ///< settled by the first `prepareBrowserEngine`
};

} // namespace qvn
