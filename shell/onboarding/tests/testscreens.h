// SPDX-License-Identifier: MIT
#pragma once
// The sign-in screens' models for Qt Quick tests on a ScreenTestEnv: the app's model and
// feedback, the replayed location manager, the tests' small round count, notification requests
// counted, the avatar record failing and photos picked on the harness's word. Shared by the screens' own
// tests and the shell's.

#include "core/appmodel.h"
#include "platform/location/locationmanager.h"
#include "shell/onboarding/onboardingscreens.h"
#include "shell/signin/portalscreens.h"
#include "shell/signin/portalsession.h"
#include "shell/signin/portalwebbridge.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/signinharness.h"
#include "venue/location/locationstack.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <stdexcept>

namespace qvn::testing {

/// Makes the screens' source and the `signin` harness (both owned by the app model, so they go
/// with the environment) and shows the harness to QML.
inline void installSignInScreens(ScreenTestEnv &env, QQmlEngine &engine)
{
    auto *harness = new SignInHarness(env, &env.app());
    OnboardingModel::Services services;
    services.app = &env.app();
    services.feedback = &env.feedback();
    services.requestNotificationPermission = [harness] { harness->noteNotificationRequest(); };
    services.location = &env.location().manager();
    services.rounds = SignInHarness::kRounds;
    services.filePicker = harness->filePicker();
    // The portal's page is scripted through the sheet's `receive`: no browser is loaded.
    PortalWebBridge::instance().setBrowserEnabled(false);
    auto *portal = new PortalSession(
        PortalSession::Services { &env.settings(), keychainStore(), &env.clock(), nullptr, {}, {} },
        &env.app());
    portal->install(env.api());
    APIClient &api = env.api();
    const auto adopt = [portal, &api](SSOSessionDTO session, std::optional<AuthModeDTO> mode) {
        return portal->adoptSSOSession(std::move(session), std::move(mode), api);
    };
    services.adoptPortalSession = adopt;
    new OnboardingScreens(std::move(services), &env.app());
    new PortalScreens(env.app(), adopt, &env.app());
    engine.rootContext()->setContextProperty(QStringLiteral("signin"), harness);
}

} // namespace qvn::testing
