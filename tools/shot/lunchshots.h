// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's lunch: the real session model with its swipe deck and result, and a canteen's
/// menu card, on a whole app
/// (tools/screentest) against the in-process dev server, one state of
/// tools/shot/lunch.states.json per picture:
///   qvn-shot --screen lunch --state NAME [--theme light|dark|parchment] --out PNG
///   qvn-shot --screen lunch --all DIR         every state in every theme
/// A state is a list of steps, run in order on the manual clock:
///   {"start": "g-lunch"}             starts the lunch of that group ("" alone) and waits for
///                                    the deck to leave loading (unless its answers are held)
///   {"swipe": "like"} / "nope"       the round button, then the fly-out's 0.25 s
///   {"drag": 110}                    the top card dragged that far sideways, held there
///   {"filter": "vegan"}              toggles a chip ("vegetarian", "vegan", "price")
///   {"finish": true}                 "I'm done"
///   {"phase": "recommendation"}      the result shows (without a session: loading)
///   {"botsAct": true}                the other members swipe and finish; waits for the decision
///   {"refresh": true}                the model fetches its session again and waits for it
///   {"newRoundDialog": true}         the result's new-round confirmation opens
///   {"menu": "mensa-forum"}          the menu card of that canteen replaces the lunch
///   {"fault": {"route", "status", "body"}}  the lunch route answers that from now on
///   {"holdAnswers": "route"}         the lunch route's answers wait until the picture is taken
///   {"reduceMotion": true}           the system's Reduce Motion
///   {"advance": 1}                   virtual seconds pass
///   {"untilError": true}             virtual seconds pass until the model shows an error
///   {"settle": 600}                  wall-clock ms for animations (a slam's run)
///   {"shows": "objectName"}          a check: that item is visible
/// Returns the exit code: 0 written, 1 not drawn or not written, 2 usage.
[[nodiscard]] int runLunchShots(const QCommandLineParser &parser);

} // namespace qvn
