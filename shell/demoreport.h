// SPDX-License-Identifier: MIT
#pragma once

class QTextStream;

namespace qvn {

class APIClient;
class AppModel;
class AppSettings;
class FriendLocationSource;
class PresenceLog;

/// Signs in before the window when it can, without waiting for the server unless an account is
/// named: the token kept in the keychain is taken as it is (the app model checks it in the
/// background, so the window opens without the server). With QVN_DEMO_USER and
/// QVN_DEMO_PASSWORD (scripts/run-demo sets them for the dev server's demo user when it runs
/// without a display, the console run) a kept token is first checked with the server, and
/// without one that it accepts the named account signs in the way the onboarding does and the
/// user is marked onboarded. Returns false when there is neither: the window then starts at the
/// onboarding. A keychain that cannot be read is reported and treated like one without a token.
/// Throws `APIFailure` or std::runtime_error when the named account cannot sign in.
bool ensureSignedIn(APIClient &api, AppSettings &settings);

/// The console lines of `make run` beside the window: the profile, friends and groups, this
/// week's campus hours and where the friends are.
void printSocial(const AppModel &app, QTextStream &out);
void printPresence(const AppModel &app, const PresenceLog &presence, QTextStream &out);
void printFriendPositions(const FriendLocationSource &friends, const AppModel &app, QTextStream &out);

} // namespace qvn
