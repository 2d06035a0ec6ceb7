// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

class QQmlEngine;
class QQuickWindow;

namespace qvn {
class ShellApp;
} // namespace qvn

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
///   "avatarMode"  the avatar step's editor on "builder" (default), "preset" or "photo";
///                 "pickPhoto": true picks the sample photo, "zoom" (1…3) zooms it and
///                 "removePhoto": true then presses the editor's "Remove"
///   "unlock"      instead of the onboarding, the sharing-key unlock screen for a session
///                 {"hasAccountKey", "e2e", "replace"}
///   "portal"      true: the portal's sign-in sheet over the welcome page, its page in the real
///                 browser at the dev portal's provider form (needs OpenGL: run under Xvfb)
///   "appearance", "parchment" as for the shell
/// Signs the demo user out first and in again after. `shell` is the shell's model the window
/// reads; the tabs' screens get no services here (a tab loading its map would still be waiting
/// on the network when the tool ends). False when nothing was drawn or written.
bool shootOnboarding(const QJsonObject &state, const QString &path, testing::ScreenTestEnv &env,
    testing::SignInHarness &signin, ShellApp &shell);

/// Opens the dev portal's provider listener on the env's server (once) and lets `engine` find
/// the sign-in browser plugin. False when the portal did not start or the plugin is not built.
bool preparePortal(testing::ScreenTestEnv &env, QQmlEngine &engine);

/// Waits (at most 60 s) until a portal sheet in `window` shows its page, loaded in the real
/// browser and showing the provider's form; false when it does not.
bool waitForPortalPage(QQuickWindow &window);

} // namespace qvn::shot
