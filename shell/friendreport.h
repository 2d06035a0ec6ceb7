// SPDX-License-Identifier: MIT
#pragma once

class QTextStream;

namespace qvn {

class AppModel;
class FriendLocationSource;

/// Prints each friend's position whenever a new fix of that friend arrives, until the source
/// or the app model is gone: "Friend <name>: <lon>,<lat> <building or outdoors>", the name as the
/// app model knows the user (else the user id). Both must outlive the report or be destroyed
/// with it; `out` must outlive both. Main thread.
void reportFriends(const FriendLocationSource &source, const AppModel &app, QTextStream &out);

} // namespace qvn
