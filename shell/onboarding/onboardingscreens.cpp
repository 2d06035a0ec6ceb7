// SPDX-License-Identifier: MIT
#include "shell/onboarding/onboardingscreens.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "shell/onboarding/ssopassphrasemodel.h"
#include "shell/signin/portalmessage.h"

#include <QQmlEngine>

namespace qvn {

namespace {

// Hands QML the models behind the sign-in screens, all built from one set of services. The
// constructor publishes the object through this pointer, which both current() and the engine's
// factory create() read; onboarding() and unlock() then build a new model on each call from
// m_services. The object has to exist before the engine first asks for the singleton. The QPointer
// turns null when the object is destroyed, so current() never returns a dangling address.
QPointer<OnboardingScreens> g_current;

} // namespace

OnboardingScreens::OnboardingScreens(OnboardingModel::Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.app && m_services.feedback);
    g_current = this;
}

OnboardingScreens::~OnboardingScreens() = default;

OnboardingScreens *OnboardingScreens::current()
{
    return g_current.data();
}

OnboardingScreens *OnboardingScreens::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(
        g_current, "OnboardingScreens", "the program makes the sign-in screens' source before QML loads");
    // The program owns it; the engine must never delete it.
    QQmlEngine::setObjectOwnership(g_current.data(), QQmlEngine::CppOwnership);
    return g_current.data();
}

QUrl OnboardingScreens::portalUrl() const
{
    return portalPageURL(m_services.app->api().config().baseURL);
}

QStringList OnboardingScreens::providerOrigins() const
{
    return portalProviderOrigins(m_services.app->api().config());
}

OnboardingModel *OnboardingScreens::onboarding(QObject *owner)
{
    // Built before the flag is cleared, so the first model sees opensPortal as the program set it
    // and later ones see false.
    auto *model = new OnboardingModel(m_services, owner);
    // The portal opens by itself for the first onboarding screen only.
    m_services.opensPortal = false;
    // The screen owns it (a parent keeps the engine's collector away, but say so).
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

SSOPassphraseModel *OnboardingScreens::unlock(const QVariantMap &session, QObject *owner)
{
    // An absent key gives an invalid QVariant, which converts to an empty string or false. An
    // empty map therefore yields a session without an account key, and the model offers to create
    // one.
    SSOSessionDTO dto;
    dto.userId = session.value(QStringLiteral("userId")).toString();
    dto.username = session.value(QStringLiteral("username")).toString();
    dto.hasAccountKey = session.value(QStringLiteral("hasAccountKey")).toBool();
    dto.e2e = session.value(QStringLiteral("e2e")).toString();
    // A keychain set in the services wins; otherwise the model gets the store keychainStore()
    // returns at this moment.
    auto *model = new SSOPassphraseModel(std::move(dto), m_services.app->api(), m_services.rounds,
        m_services.keychain ? m_services.keychain : keychainStore(), owner);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

} // namespace qvn

#include "moc_onboardingscreens.cpp"
