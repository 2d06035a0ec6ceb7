// SPDX-License-Identifier: MIT
#include "shell/signin/browsersandbox.h"

#include <QLoggingCategory>
#include <unistd.h>

namespace qvn {

namespace {

// Settles whether the sign-in browser runs with its sandbox. decide() works purely from its two
// arguments, while apply() feeds it the process's real user and environment, passes a request to
// switch off on to the engine, logs anything but the normal case and returns the state. The engine
// reads its variables when it starts, so apply() has to run before that.
Q_LOGGING_CATEGORY(lcSandbox, "qvn.signin.sandbox", QtInfoMsg)

constexpr char kEngineVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr char kEngineFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

BrowserSandbox::State BrowserSandbox::decide(bool runningAsRoot, const QProcessEnvironment &environment)
{
    // The engine turns its sandbox off when its variable is set at all, whatever its value.
    const bool off = environment.value(QLatin1String(kOffVariable)) == u"1"
        || environment.contains(QLatin1String(kEngineVariable))
        || environment.value(QLatin1String(kEngineFlags))
               .split(u' ', Qt::SkipEmptyParts)
               .contains(QStringLiteral("--no-sandbox"));
    // A request outranks the root check, so root with the switch set gets OffByRequest, not
    // Unavailable.
    if (off)
        return State::OffByRequest;
    return runningAsRoot ? State::Unavailable : State::On;
}

BrowserSandbox::State BrowserSandbox::apply()
{
    // The effective user counts, so a program started through setuid root is treated as root.
    const State state = decide(geteuid() == 0, QProcessEnvironment::systemEnvironment());
    switch (state) {
    case State::OffByRequest:
        // Reached through the app's own variable or the flag; a value already present is left
        // alone.
        if (!qEnvironmentVariableIsSet(kEngineVariable))
            qputenv(kEngineVariable, "1");
        qCWarning(lcSandbox).noquote() << QStringLiteral(
            "the sign-in browser runs WITHOUT its sandbox, as the environment asks (%1=1 or the "
            "engine's own switch): a page that breaks into it acts as this user")
                                              .arg(QLatin1String(kOffVariable));
        break;
    case State::Unavailable:
        qCWarning(lcSandbox).noquote() << QStringLiteral(
            "the sign-in browser cannot start its sandbox as root, so it stays closed: run as "
            "another user, or set %1=1 to run it without one")
                                              .arg(QLatin1String(kOffVariable));
        break;
    case State::On:
        break;
    }
    return state;
}

} // namespace qvn
