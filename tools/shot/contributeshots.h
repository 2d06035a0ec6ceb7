// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

namespace shot {
class FrameThrottle;
}

/// qvn-shot's "Improve accuracy" screen: the real entry view (`ImproveAccuracyEntryView` with
/// its `ContributeScreen`) in the phone window against the in-process dev server, the sensors
/// replayed on a clock of their own, one state of tools/shot/contribute*.states.json per
/// picture:
///   qvn-shot --screen contribute --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen contribute --all DIR         every state in every theme
/// Every picture starts afresh: no walk options kept, no parts waiting, the server's walks
/// forgotten. A state is a list of steps run in order. Taken before the screen is made:
///   {"worldTracking": false}        the camera cannot track the world
///   {"camera": "synthetic"}         a camera walking a corridor ("starting": it never gets past
///                                   starting; "poor": it sees too little)
///   {"planExtra": {…}, "stops": 13} the server's walks with these members merged into the
///                                   mission, and with that many stops (repeated back and forth)
///   {"answer": {"path": P, "status": 200, "body": {…}}}  a canned answer to paths starting P
///   {"coverage": {…}}               the same for the floor coverage
///   {"leaders": 11}                 a canned leaderboard of that many walkers (one name long)
///   {"hold": "/api/v2/coverage"}    requests starting so get no answer while the picture is made
///   {"pending": 3}                  earlier walks left that many parts waiting to upload
///   {"autoGrant": false}            a permission request is not answered by itself
/// Then, once the screen is ready:
///   {"consent": true}               the consent switch
///   {"sensors": {"auth": "denied", "precise": true, "bluetooth": "off", "beacons": 5}}
///                                   the permission (notDetermined, denied, whenInUse, always),
///                                   precise location granted, the radio (on, off), beacons heard
///   {"plan": "message"}             how the server plans walks: walk, message (none), none
///   {"verdict": {…}, "thinkPolls": 2}  the map team's answer to a note and the polls before it
///   {"tap": "objectName"}           the button (clicked) or row (tapped) with that name
///   {"floor": "QHV.HG.1"}           the floor picker's choice
///   {"record": true}                the planned walk starts recording
///   {"finish": "completed"}         the walk ends so
///   {"note": "text", "send": true}  the tour feedback panel opens with that note (and sends)
///   {"advance": 1.5}                the sensors' and the screen's clock moves on
///   {"holdNow": "/api/v2/…"}        from here on, requests starting so get no answer
///   {"ar": true}                    the camera assistance of the walk options
///   {"floorTo": "QHV.HG.1"}         the floor the next walk goes on to, up or down the stairs
///   {"walkTo": 1.5}                 the pedometer has walked to that many metres short of the
///                                   stop walked to (negative: past it)
///   {"confirm": 2}                  that many stops confirmed, each past the tap guard; or
///                                   "floorChange" (up to the stop with the stairs), "otherFloor"
///                                   (up to the first stop off the walk's floor)
///   {"plate": "HG E 12"}            the camera read that door sign
///   {"arView": true}                the camera path view
///   {"text": {"objectName": "…"}}   the text field with that name holds the text
///   {"phase": "finished"}           waits for the walk's phase
///   {"shows": "objectName"}         a check: that item is visible
///   {"scrollTo": "objectName"}      the page scrolls that item to its top
/// A long advance without a camera draws only its end (`frames`).
/// Returns the exit code: 0 written, 1 not drawn or not written, 2 usage.
[[nodiscard]] int runContributeShots(const QCommandLineParser &parser, shot::FrameThrottle &frames);

} // namespace qvn
