// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's navigate screen: the real screen, model and map on a whole app (tools/screentest)
/// against the in-process dev server, one state of tools/shot/navigate*.states.json per picture:
///   qvn-shot --screen navigate --state NAME [--theme light|dark|parchment] --out PNG|DIR
///   qvn-shot --screen navigate --all DIR        every state in every theme (with --theme: in that one)
/// A state is a list of steps, each run in order on the manual clock, then the screen settles:
///   {"locate": true}                 the replayed walk starts and the locate button is tapped
///                                    until the map follows the position
///   {"tap": "name"}                  taps the visible control with that accessible name
///   {"tapObject": "objectName"}      taps the visible item of that object name
///   {"type": "text"}                 types into the focused field (the search waits for the
///                                    clock: it shows as loading until "search")
///   {"key": "Return"}                a key ("Return", "Escape")
///   {"advance": 0.5}                 virtual seconds pass
///   {"search": true}                 the typed search runs and answers
///   {"permitSpeech": true}           speech recognition and the microphone are allowed
///   {"refuseSpeech": true}           speech recognition is refused
///   {"speech": "text"}               the recogniser hears `text` (not final)
///   {"drag": [x1, y1, x2, y2]}       a drag over the map (points)
///   {"mapStyle": "olvex"}            the stored map style
///   {"toast": "text"}                the model shows a toast
///   {"screen": {"property": value}}  writes a screen property
///   {"fault": {"path", "status", "body", "count"}}  the next `count` requests under the path
///                                    (all without one) get that answer (JSON or text body)
///   {"holdAnswers": "/api/..."}      answers under the path wait until the picture is taken
///                                    (a loading state that stays)
///   {"campusMenu": true}             the server serves the sample campus's canteens and dishes
///   {"loadFriends": true}            the app model loads the user's friends
///   {"friendFix": {"user", "age", "building", "level", "lon", "lat"}}  a friend shared a fix
///                                    `age` seconds before the clock's present
///   {"markerTap": "friend-<id>"}     a tap on that map marker
///   {"tapRoom": "<feature id>"}      taps the room where the map draws it
///   {"dragSheetUp": "objectName"}    drags that presented sheet 300 points up
///   {"settle": 600}                  wall-clock ms for animations to end (a list's rise)
///   {"textScale": 1.3}               the system text size
///   {"shows": "name"}                a check: something shown carries that accessible name
/// Route planning and reports (their states: tools/shot/navigate-route.states.json):
///   {"serverRouting": true}          routes come from the server (each state starts on device,
///                                    step-free off, "Stairs or lift")
///   {"stepFree": true}               the step-free setting
///   {"answered": "/api/..."}         waits until the server answered that path in this state
///   {"route": true}                  waits until planning ends (shown, failed or held)
///   {"panel": "half"}                the route panel rests at "collapsed", "half" or "full"
///   {"scrollTo": "name"}             scrolls the control of that name into its form's view
///   {"tapRoute": true}               taps the drawn route on the shown floor
/// Guidance on a position the steps set (a state with "setPosition": true, in place of the
/// replayed walk):
///   {"positionAt": [lon, lat, "level id"]}  the own position
///   {"followRoute": true}            waits for the planned (or re-planned) route, then walks it
///                                    from its start: fixes every 1.2 m
///   {"walkTo": 4} / {"walkTo": "end"} the walk's next fixes up to that one, one a second
///                                    ("end": the last, then standing there)
///   {"walkOffRoute": 25}             the next fixes that many metres north, until off the route
///   {"beforeLevelChange": 8}         a fix that many metres before the first stairs or lift
///   {"losePosition": true}           no further fix
///   {"until": "name"}                the event loop runs until that name is shown (≤ 20 s)
/// "failBefore": "/api/..." on a state makes the dev server fail that path (500) while the
/// screen starts. The map style is the vector one (the default) unless a step sets it.
/// Returns the exit code: 0 written, 1 not drawn or not written, 2 usage (unknown state or
/// theme; the software renderer, which draws no map).
[[nodiscard]] int runNavigateShots(const QCommandLineParser &parser);

} // namespace qvn
