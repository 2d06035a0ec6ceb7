// SPDX-License-Identifier: MIT
#pragma once

#include "shell/onboarding/onboardingmodel.h"
#include "shell/onboarding/ssopassphrasemodel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

/// Where the sign-in screens get their models: the onboarding screen asks for a fresh
/// `OnboardingModel` each time it is built (its state lasts as long as the screen), the
/// sharing-key unlock screen for an `SSOPassphraseModel` over a delivered session. Both are
/// made from the services the program (or a screen test) handed in: the app model, feedback,
/// the notification and location permissions, the key derivation's round count, the
/// keychain and the store of profile photos.
///
/// One per process, made before any QML loads and handed to QML as the singleton
/// `OnboardingScreens` of `Quorvane.Onboarding`; the services must outlive it. Main thread only.
class OnboardingScreens final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl portalUrl READ portalUrl CONSTANT)
    Q_PROPERTY(QStringList providerOrigins READ providerOrigins CONSTANT)

public:
    explicit OnboardingScreens(OnboardingModel::Services services, QObject *parent = nullptr);
    ~OnboardingScreens() override;

    /// The instance QML reads; null before one was made.
    [[nodiscard]] static OnboardingScreens *current();
    static OnboardingScreens *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const OnboardingModel::Services &services() const { return m_services; }

    /// The page the portal's sign-in sheet opens: "auth/session?client=ios" under the server's
    /// base URL.
    [[nodiscard]] QUrl portalUrl() const;
    /// The configured identity providers' origins, which the sheet's browser may show too.
    [[nodiscard]] QStringList providerOrigins() const;

    /// A new model for one onboarding screen, owned by `owner` (the screen), so it goes with it.
    /// `Services::opensPortal` holds for the first one made only.
    Q_INVOKABLE qvn::OnboardingModel *onboarding(QObject *owner);
    /// A new unlock model for `session` ("userId", "username", "hasAccountKey", "e2e"), owned
    /// by `owner`. Missing fields read as empty and false.
    Q_INVOKABLE qvn::SSOPassphraseModel *unlock(const QVariantMap &session, QObject *owner);

private:
    OnboardingModel::Services m_services;
};

} // namespace qvn
