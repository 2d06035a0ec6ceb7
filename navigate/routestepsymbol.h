// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The symbol drawn for a route step's or a guidance instruction's icon key. Keys compare
/// exactly (case-sensitive): "left"/"turn-left", "right"/"turn-right", "lift"/"elevator",
/// "outdoor", "arrive", "elink"/"bus", any key beginning with "stairs"; anything else, the
/// empty key and no key give the straight-ahead arrow "arrow.up". Pure; any thread.
[[nodiscard]] QString routeStepSymbol(const std::optional<QString> &icon);

} // namespace qvn
