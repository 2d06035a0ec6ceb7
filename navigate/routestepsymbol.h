// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The symbol name drawn for a route step's or a guidance instruction's icon key. Keys are
/// compared exactly (case-sensitive, whole text): "left"/"turn-left" "arrow.turn.up.left",
/// "right"/"turn-right" "arrow.turn.up.right", "lift"/"elevator" "arrow.up.arrow.down",
/// "outdoor" "tree.fill", "arrive" "flag.checkered", "elink"/"bus" "bus.fill", any key that
/// begins with "stairs" "figure.stairs"; no key, the empty key and every other key
/// "arrow.up". Pure; any thread.
[[nodiscard]] QString routeStepSymbol(const std::optional<QString> &icon);

} // namespace qvn
