// SPDX-License-Identifier: MIT
#pragma once

#include "navigate/navigatescreen.h"

#include <QString>

namespace qvn {
class ManualApplicationState;
namespace testing {
class ManualFriendFixes;
class ScreenTestEnv;
} // namespace testing
} // namespace qvn

namespace qvn::shot {

/// Why the sample campus the screens draw on cannot be used ("$QVN_BUILD_DIR/campus" unset,
/// missing or without its configuration), in a sentence for the user; empty when it can.
[[nodiscard]] QString missingCampus();

/// The navigate screen's services over `env`'s app as the program installs them, with the
/// sample campus's configuration (default building, centre, sample room) and base map; the dev
/// server serves the campus's canteens from then on. The
/// application state, friend fixes and venue cache folder are the caller's and must outlive
/// every screen made with the result. Main thread.
[[nodiscard]] NavigateScreen::Services navigateServices(testing::ScreenTestEnv &env,
    ManualApplicationState &appState, testing::ManualFriendFixes &friends, const QString &venueCacheDir);

} // namespace qvn::shot
