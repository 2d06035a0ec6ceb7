// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's profile sheet: the real `ProfileView` with its `ProfileScreen`, food
/// preferences, a sharing service and Ada's sample presence week on a whole app
/// (tools/screentest) against the in-process dev server, one state of
/// tools/shot/profile.states.json per picture, each state in a run of its own (the app's
/// profile, once loaded, cannot be taken back within one run):
///   qvn-shot --screen profile --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen profile --all DIR         every state in every look
/// Before the sheet is made, these steps set the scene (wherever they stand in the list):
///   {"noProfile": true}              the server fails "/api/me": no profile ever arrives
///   {"sharing": true}                location sharing is on (through the sharing service, with
///                                    Grace among the choices)
///   {"sharingError": false}          the switch set to the value, the server refusing it: the
///                                    service's error line
///   {"authorization": "always"}      the location permission ("always", "whenInUse",
///                                    "denied", "notDetermined")
///   {"ssoActive": true}              the user signed in through the university portal
///   {"stepFree": true}               step-free routes are on
///   {"food": {"diet": {...}, "allergens": [...], "price_cap_chf": n}}  stored preferences
///   {"appearance": "dark"}           the dark look whatever the picture's look
///   {"reduceMotion": false}          Reduce Motion (on unless a state says otherwise)
///   {"emptyWeek": true}              a user without presence samples (else Ada's sample week)
///   {"beforeOpen": {"fault": …}}     a "fault" or "holdAnswers" step armed before the sheet's
///                                    first requests
/// then the others run in order on the manual clock:
///   {"fault": {"path": "/api/…", "status": 500, "count": n}}  answers under the path fail
///   {"holdAnswers": "/api/..."}      answers under the path wait until the picture is taken
///   {"textScale": 1.65}              the system text size
///   {"tap": "name"}                  taps the shown control with that accessible name
///   {"scrollTo": "name"}             scrolls the list until that control shows whole
///   {"advance": 0.7}                 virtual seconds pass
///   {"wait": 3}                      wall seconds pass, for the window's own animations
///   {"shows": "text"}                a check: something shown carries that accessible name
///                                    or text
/// The software renderer draws it. Returns the exit code: 0 written, 1 not drawn or not
/// written, 2 usage.
[[nodiscard]] int runProfileShots(const QCommandLineParser &parser);

} // namespace qvn
