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

/// The sign-in browser's one profile for the process: off the record (no cookie, cache or
/// history on disk), made when the plugin is first used. It reports every cookie change as
/// plain values and deletes a host's cookies and the cache on request. `attach` connects it to
/// the app's bridge by signal and slot names, since this plugin links nothing of the app.
/// Main thread.
class PortalBrowser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)

public:
    explicit PortalBrowser(QObject *parent = nullptr);
    ~PortalBrowser() override;
    static PortalBrowser *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] QQuickWebEngineProfile *profile() const { return m_profile; }

    /// Connects to the app's bridge: cookie changes go to its slots `cookieAdded(QString,
    /// QString,QString,QString,bool,bool,double)` and `cookieRemoved(QString,QString,QString)`,
    /// its signal `webDataClearRequested(QString)` reaches `clearWebData`. The cookies known
    /// already are reported at once. Once per bridge.
    Q_INVOKABLE void attach(QObject *bridge);

public Q_SLOTS:
    /// Deletes the cookies whose domain matches `host` and the whole cache.
    void clearWebData(const QString &host);

Q_SIGNALS:
    void cookieAdded(const QString &name, const QString &value, const QString &domain, const QString &path,
        bool secure, bool httpOnly, double expires);
    void cookieRemoved(const QString &name, const QString &domain, const QString &path);

private:
    void added(const QNetworkCookie &cookie);
    void removed(const QNetworkCookie &cookie);

    QQuickWebEngineProfile *m_profile = nullptr;
    QList<QNetworkCookie> m_cookies;
    QList<QPointer<QObject>> m_bridges;
};

} // namespace qvn
