// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's lift and stairs measuring screen: the real screen (`MotionCaptureView` with its
/// `MotionCaptureScreen`) against the in-process dev server's campus, the sensors replaying a
/// campus ride on a clock of their own, one state of tools/shot/motion.states.json per picture:
///   qvn-shot --screen motion --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen motion --all DIR         every state in every theme
/// Every picture starts afresh: an empty captures folder, the ride from its first second, the
/// user standing at HG's lift on the ground floor. A state is a list of steps, run in order
/// once the form has its floors:
///   {"trace": "stair-climb"}    the campus ride replayed ("lift-ride" unless said), chosen first
///   {"venueDown": true}         the server answers 503 to everything, from before the screen
///   {"blockFolder": true}       the captures folder cannot be made (a file has its name)
///   {"kind": "stairs"}          the kind chosen on the form; waits for its units
///   {"start": true}             "Start recording"
///   {"advance": 2.5}            the ride's seconds pass
///   {"mark": "Doors closed"}    the mark button with that title
///   {"background": true}        the app goes to the background
///   {"stop": true}              "Stop & save"
///   {"uploads": 404}            the server answers uploads with that status (0: normally)
///   {"savedStatus": "Uploaded"} waits until the saved file's status reads so
///   {"shows": "objectName"}     a check: that item is visible
/// Returns the exit code: 0 written, 1 not drawn or not written, 2 usage.
[[nodiscard]] int runMotionShots(const QCommandLineParser &parser);

} // namespace qvn
