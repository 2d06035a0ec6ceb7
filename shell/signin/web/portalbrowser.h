// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

/// The sign-in browser's profile: off the record (no cookie, cache or history on disk), made
/// when the plugin is first used. It serves the portal's sign-in alone, so a full sign-out may
/// forget all of it, the identity provider's login included: `clearWebData` deletes every
/// cookie and the cache and then puts a fresh profile in place, since visited links live in
/// the profile and nothing else clears them; views bound to `profile` move to the new one.
/// It reports every cookie change as plain values. `attach` connects it to the app's bridge by
/// signal and slot names, since this plugin links nothing of the app. Main thread.
class PortalBrowser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile NOTIFY profileChanged)

public:
    explicit PortalBrowser(QObject *parent = nullptr);
    ~PortalBrowser() override;
    static PortalBrowser *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] QQuickWebEngineProfile *profile() const { return m_profile; }

    /// Connects to the app's bridge: cookie changes go to its slots `cookieAdded(QString,
    /// QString,QString,QString,bool,bool,double)` and `cookieRemoved(QString,QString,QString)`,
    /// its signal `webDataClearRequested()` reaches `clearWebData`. The cookies known already
    /// are reported at once. Once per bridge.
    Q_INVOKABLE void attach(QObject *bridge);

public Q_SLOTS:
    /// Forgets everything: every cookie (each reported removed), the cache, and the profile
    /// itself with its visited links (a fresh one takes its place).
    void clearWebData();

Q_SIGNALS:
    void profileChanged();
    void cookieAdded(const QString &name, const QString &value, const QString &domain, const QString &path,
        bool secure, bool httpOnly, double expires);
    void cookieRemoved(const QString &name, const QString &domain, const QString &path);

private:
    [[nodiscard]] QQuickWebEngineProfile *makeProfile();
    void added(const QNetworkCookie &cookie);
    void removed(const QNetworkCookie &cookie);

    QQuickWebEngineProfile *m_profile = nullptr;
    QList<QNetworkCookie> m_cookies;
    QList<QPointer<QObject>> m_bridges;
};

} // namespace qvn
