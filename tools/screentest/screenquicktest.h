// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QQmlEngine;

namespace qvn::testing {

class ScreenTestEnv;

/// Runs the Qt Quick tests of a screen (the files in the `-input` folder) on one
/// `ScreenTestEnv`. QML sees the context property `harness`: `log()`, `count(entry)` and
/// `clear()` of the recorded feedback, `announcements()`, `advance(seconds)` (virtual time),
/// `signIn()`, `navigateTo(title)` (a route target for the app model), `setGuidingTo(title)`
/// (the app model's guidance title), `failFriends(on)` (the server fails the friends list),
/// `failPath(prefix)` (the server fails requests under a path until called with ""),
/// `stopServer()` and `startServer()` (refused connections, then the server on its port again),
/// `answerPath(prefix, status, body)` (a canned answer instead), `hold(prefix)`, `heldCount()` and
/// `releaseHeld()` (answers under a path wait until released), `pinServerTime()` (the server's
/// time of day is the manual clock's), `refreshFriends()` (the app model reloads its friends), scripted
/// speech
/// (`answerSpeech(granted)`, `answerMicrophone(granted)`, `deliverSpeech(text, isFinal)`,
/// `speechCapturing()`, `setSpeechLocales(list)`), `requests(path)` (the dev server's answers for a path) and
/// `warningCount`. `setup` runs once the QML engine exists, before any test file loads: it adds what the
/// screen needs (its QML singletons, context objects). Any warning printed while QML loads or runs fails the
/// run.
int runScreenQuickTests(int argc, char **argv, const char *name,
    const std::function<void(ScreenTestEnv &env, QQmlEngine &engine)> &setup);

} // namespace qvn::testing
