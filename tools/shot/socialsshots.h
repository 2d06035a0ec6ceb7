// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's socials tab: the real tab (`SocialsView` with its `SocialsScreen`) on a whole app
/// (tools/screentest) against the in-process dev server, one state of
/// tools/shot/socials.states.json per picture:
///   qvn-shot --screen socials --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen socials --all DIR         every state in every theme
/// A state is a list of steps, run in order on the manual clock:
///   {"camera": "denied"}        the camera permission before the tab is made ("notDetermined",
///                               "denied", "restricted", "authorized", "none": no camera)
///   {"holdInvites": true}       new invites wait until the picture is taken
///   {"holdSearch": true}        searches wait until the picture is taken
///   {"addFriend": true}         "Add friend"; waits for the invite unless it is held
///   {"query": "em"}             types into the username field, then the 350 ms pass
///   {"email": "text"}           types into the e-mail field
///   {"sendEmail": true}         "Email the invite" (a mail app takes it); waits for the note
///   {"failPath": "/api/..."}    the server fails requests under that path from now on
///   {"scanned": "code"}         a scanned invite code goes to the page; waits for its outcome
///   {"scan": true}              "Scan a code"
///   {"frames": 2}               the camera's frames for that many seconds (a Wi-Fi code)
///   {"share": true}             "Share link": the app's own share sheet
///   {"advance": 1}              virtual seconds pass
///   {"windowWidth": 320}        a narrower window (points; 320 at least)
///   {"shows": "objectName"}     a check: that item is visible
/// Returns the exit code: 0 written, 1 not drawn or not written, 2 usage.
[[nodiscard]] int runSocialsShots(const QCommandLineParser &parser);

} // namespace qvn
