// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

namespace qvn::testing {
class ScreenTestEnv;
class SignInHarness;
} // namespace qvn::testing

namespace qvn::shot {

/// Draws one state of the sign-in screens (tools/shot/onboarding.states.json) into `path`:
///   "step"        the onboarding at "welcome", "signIn", "optIns", "avatar" or
///                 "replaceQuestion" (a password sign-in over a key set up under a passphrase)
///   "authMode"    what the server offers: "password" (default), "both", "portal"
///   "username"    typed on the sign-in step; "error": true signs in with a wrong password
///   "unlock"      instead of the onboarding, the sharing-key unlock screen for a session
///                 {"hasAccountKey", "e2e", "replace"}
///   "appearance", "parchment" as for the shell
/// Signs the demo user out first and in again after. False when nothing was drawn or written.
bool shootOnboarding(const QJsonObject &state, const QString &path, testing::ScreenTestEnv &env,
    testing::SignInHarness &signin);

} // namespace qvn::shot
