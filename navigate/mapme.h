// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navme.h"
#include "venue/location/mylocation.h"

#include <optional>

namespace qvn {

/// Seconds from 1970-01-01 to 2001-01-01 (UTC), the reference date of `NavMe::fixTime`.
inline constexpr double kReferenceDateOffset = 978307200;

/// The map's own-position dot for a position: its coordinate, accuracy and level; `fixTime`
/// in seconds since 2001-01-01 UTC; stale when not a satellite fix and more than 30 s old at
/// `now` (seconds since 1970); the needle heading rounded to an even whole degree in
/// [0, 360), none without one or for a heading that is not finite. None without a position.
/// Pure.
[[nodiscard]] std::optional<NavMe> mapMeFor(
    const std::optional<MyLocation> &position, std::optional<double> needleHeading, double now);

} // namespace qvn
