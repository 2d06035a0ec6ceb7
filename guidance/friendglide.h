// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/sharefix.h"

#include <optional>

namespace qvn {

/// The animated move of a friend's marker from the position shown to a newly received one.
/// `plan` answers none when the marker should jump instead (nothing shown, another level or
/// building, more than 150 m, fixes more than 180 s apart, or faster than 2.5 m/s over at least
/// 1 s). A glide lasts as long as the time since the previous message arrived, within 0.25 s
/// and 6 s, easing out (the mean of linear and quadratic ease-out). Times are seconds since
/// 1970 from the caller's clock. An immutable value, equal when all four fields are equal.
struct FriendGlide
{
    ShareFix from;
    ShareFix to;
    double start = 0;
    double duration = 0; ///< seconds

    friend bool operator==(const FriendGlide &, const FriendGlide &) = default;

    static constexpr double maxSpeed = 2.5;
    static constexpr double maxGap = 180;
    static constexpr double maxDistanceM = 150;
    static constexpr double minDuration = 0.25;
    static constexpr double maxDuration = 6;
    static constexpr double minDtForSpeed = 1;

    /// The glide from `shown` (the fix drawn, dated `shownFixTime` when known) to `to` (dated
    /// `fixTime`), starting `now`; `lastReceived` is when the previous message arrived.
    [[nodiscard]] static std::optional<FriendGlide> plan(const std::optional<ShareFix> &shown,
        std::optional<double> shownFixTime, const ShareFix &to, double fixTime,
        std::optional<double> lastReceived, double now);

    /// Eased share of the way done at `t`: 0 before the start (or for a time that is not a
    /// number), 1 from the end on, rising in between.
    [[nodiscard]] double progress(double t) const;
    /// Where the marker is at `t`: `to`'s coordinates from the end on; level and building are
    /// always `to`'s.
    [[nodiscard]] ShareFix position(double t) const;
    [[nodiscard]] bool isDone(double t) const;
};

} // namespace qvn
