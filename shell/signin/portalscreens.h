// SPDX-License-Identifier: MIT
#pragma once

#include "shell/signin/ssoreauthmodel.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

class AppModel;

/// What the portal sheets work with: the page address under the server's base URL and the
/// re-authentication sheet's model over the app model and the hand-over. One per process,
/// made before any QML loads and handed to QML as the singleton `PortalScreens` of
/// `Quorvane.SignIn`; the app model must outlive it. Main thread only.
class PortalScreens final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl portalUrl READ portalUrl CONSTANT)
    Q_PROPERTY(QStringList providerOrigins READ providerOrigins CONSTANT)

public:
    PortalScreens(AppModel &app, SSOReauthModel::Adopt adopt, QObject *parent = nullptr);
    ~PortalScreens() override;

    /// The instance QML reads; null before one was made.
    [[nodiscard]] static PortalScreens *current();
    static PortalScreens *create(QQmlEngine *, QJSEngine *);

    /// "auth/session?client=ios" under the server's base URL.
    [[nodiscard]] QUrl portalUrl() const;
    /// The configured identity providers' origins, which the sheet's browser may show too.
    [[nodiscard]] QStringList providerOrigins() const;
    [[nodiscard]] const SSOReauthModel::Adopt &adopt() const { return m_adopt; }

    /// A new model for one re-authentication sheet, owned by `owner`.
    Q_INVOKABLE qvn::SSOReauthModel *reauth(QObject *owner);

private:
    AppModel &m_app;
    SSOReauthModel::Adopt m_adopt;
};

} // namespace qvn
