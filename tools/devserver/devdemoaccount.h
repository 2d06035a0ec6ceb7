// SPDX-License-Identifier: MIT
#pragma once

// The dev server's demo account, for the programs that sign in to it without a screen (tools,
// the demo run). Development data only: the server itself keeps just the salted hash of the key
// the app derives from this password.

namespace qvn::dev {

/// The password of every demo user ("ada", "grace", "linus", "emmy"); scripts/run-demo prints it.
inline constexpr const char *kDemoPassword = "tavrin-demo-2026";

} // namespace qvn::dev
