// SPDX-License-Identifier: MIT
#pragma once

class QTextStream;

namespace qvn {

class APIClient;
class AppModel;
class AppSettings;
class FriendLocationSource;
class PresenceLog;

/// Makes sure the API client holds a session, until the app signs in on screen: the token kept
/// in the keychain when the server still accepts it, else the account named by QVN_DEMO_USER
/// and QVN_DEMO_PASSWORD (scripts/run-demo sets them for the dev server's demo user), signed in
/// the way the onboarding does, and marks the user onboarded. A keychain that cannot be read is reported and
/// treated like one without a token. Throws `APIFailure` or std::runtime_error when there is no session.
void ensureSignedIn(APIClient &api, AppSettings &settings);

/// The console lines of `make run` beside the window: the profile, friends and groups, this
/// week's campus hours and where the friends are.
void printSocial(const AppModel &app, QTextStream &out);
void printPresence(const AppModel &app, const PresenceLog &presence, QTextStream &out);
void printFriendPositions(const FriendLocationSource &friends, const AppModel &app, QTextStream &out);

} // namespace qvn
