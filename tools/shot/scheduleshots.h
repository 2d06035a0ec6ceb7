// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's schedule tab: the real screen and week model on a whole app (tools/screentest)
/// against the in-process dev server, one state of tools/shot/schedule.states.json per picture:
///   qvn-shot --screen schedule --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen schedule --all DIR        every state in every theme
/// A state starts the tab's own manual clock at "now" (a Zurich wall-clock time, default
/// "2025-03-05T10:05:30") with the demo user following "follow" (default: the sample
/// lectures of tools/shot's catalogue) and runs its steps in order:
///   {"demo": true}                   the demo week switched on before the screen is made
///   {"fault": {...}}                 the dev server's timetable switches ("fail_weeks",
///                                    "holds", "statuses"; see DevTimetableFaults)
///   {"holdAnswers": "/api/..."}      answers under the path wait until the picture is taken
///   {"textScale": 1.65}              the system text size
///   {"tap": "name"}                  taps the shown control with that accessible name
///   {"tapObject": "objectName"}      taps the shown item of that object name
///   {"type": "text"}                 types into the focused field
///   {"advance": 0.4}                 virtual seconds pass on the tab's clock
///   {"pick": "2025-03-16"}           the day picker chooses that day
///   {"screen": {"property": value}}  writes a screen property
///   {"error": "text"}                the week model's error text
///   {"shows": "text"}                a check: something shown carries that accessible name
///                                    or text
/// The software renderer draws it (nothing here needs OpenGL). Returns the exit code: 0 written,
/// 1 not drawn or not written, 2 usage (unknown state or theme).
[[nodiscard]] int runScheduleShots(const QCommandLineParser &parser);

} // namespace qvn
