// SPDX-License-Identifier: MIT
#include "shell/signin/portalscreens.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "shell/signin/portalmessage.h"

#include <QPointer>
#include <QQmlEngine>

namespace qvn {

namespace {
// Hands QML the portal page address, the identity providers' origins and a new model for each
// re-authentication sheet. The constructor records the object in a guarded pointer that the QML
// factory then returns, so the object must exist before QML first asks for the singleton. The
// pointer reads null again once the object is destroyed.
QPointer<PortalScreens> g_current;
}

PortalScreens::PortalScreens(AppModel &app, SSOReauthModel::Adopt adopt, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_adopt(std::move(adopt))
{
    g_current = this;
}

PortalScreens::~PortalScreens() = default;

PortalScreens *PortalScreens::current()
{
    return g_current;
}

PortalScreens *PortalScreens::create(QQmlEngine *, QJSEngine *)
{
    PortalScreens *screens = g_current;
    // C++ keeps ownership, so the QML engine does not delete an object it did not make.
    if (screens)
        QQmlEngine::setObjectOwnership(screens, QQmlEngine::CppOwnership);
    return screens;
}

QUrl PortalScreens::portalUrl() const
{
    return portalPageURL(m_app.api().config().baseURL);
}

QStringList PortalScreens::providerOrigins() const
{
    return portalProviderOrigins(m_app.api().config());
}

SSOReauthModel *PortalScreens::reauth(QObject *owner)
{
    auto *model = new SSOReauthModel(m_app, m_adopt, owner);
    // Explicit C++ ownership keeps the JavaScript garbage collector off the model; it lives until
    // `owner` is destroyed.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

} // namespace qvn

#include "moc_portalscreens.cpp"
