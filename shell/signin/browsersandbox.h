// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>

namespace qvn {

/// Whether the sign-in browser's engine (Chromium, through Qt WebEngine) runs with its
/// sandbox, which keeps a page that breaks into the renderer away from this program's user.
/// The program never turns it off by itself: only an explicit setting does, the environment
/// variable QVN_BROWSER_NO_SANDBOX=1 (or the engine's own QTWEBENGINE_DISABLE_SANDBOX, or
/// "--no-sandbox" in QTWEBENGINE_CHROMIUM_FLAGS). The sandbox cannot start for the root user
/// (containers, CI), where the engine ends the whole process instead: without the setting the
/// browser then stays closed and the sheet says why. Pure but for `apply`; any thread.
class BrowserSandbox
{
public:
    static constexpr const char *kOffVariable = "QVN_BROWSER_NO_SANDBOX";

    enum class State {
        On, ///< the engine starts its sandbox
        OffByRequest, ///< an explicit setting turns it off
        Unavailable, ///< root without the setting: the browser must not start
    };

    [[nodiscard]] static State decide(bool runningAsRoot, const QProcessEnvironment &environment);

    /// `decide` for this process; when the setting turns the sandbox off, makes the engine
    /// follow it (QTWEBENGINE_DISABLE_SANDBOX) and logs a warning. Call before the engine's
    /// first view is made; main thread.
    static State apply();
};

} // namespace qvn
