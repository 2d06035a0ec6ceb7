// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QQmlEngine;

namespace qvn {

/// Where the sign-in browser plugin (`Quorvane.SignIn.Web`) is: the first "qml" folder holding
/// it found beside the running program or up to three folders above it (the build tree puts
/// it in <build>/qml, an install in <prefix>/lib/quorvane/qml). Empty when there is none.
[[nodiscard]] QString portalBrowserImportPath();

/// Adds that folder to the engine's import paths, so the sheet can load the browser when it
/// first opens; does nothing when there is none (the sheet then says the page cannot load).
void addPortalBrowserImportPath(QQmlEngine &engine);

} // namespace qvn
