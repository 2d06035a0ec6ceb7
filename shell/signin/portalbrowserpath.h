// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QQmlEngine;

namespace qvn {

/// Where the sign-in browser plugin (`Quorvane.SignIn.Web`) is for a program in `programDir`:
/// the folder "qml" beside the program (the build puts a copy beside each program that opens
/// the browser), else, for a program installed in a "bin" folder, the install layout's
/// "<prefix>/lib/quorvane/qml". Never a folder above either: code found there would run
/// inside the program with the user's session, and a parent folder may belong to someone
/// else or hold a stale copy. Empty when neither holds the plugin (its "qmldir").
[[nodiscard]] QString portalBrowserImportPathFor(const QString &programDir);

/// `portalBrowserImportPathFor` the running program's folder.
[[nodiscard]] QString portalBrowserImportPath();

/// Adds that folder to the engine's import paths, so the sheet can load the browser when it
/// first opens; does nothing when there is none (the sheet then says the page cannot load).
void addPortalBrowserImportPath(QQmlEngine &engine);

} // namespace qvn
