// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// The horizontal drag distance, in points, that commits a swipe; also the unit of the card's
/// like progress.
inline constexpr double kSwipeThreshold = 110;
/// A released flick commits when its projected end passes this many thresholds.
inline constexpr double kSwipeFlickFactor = 2.2;

/// What letting go of the top card does.
struct SwipeCommit
{
    bool commits = false; ///< false: the card springs back
    bool like = false; ///< the direction when it commits (right is a like)
    friend bool operator==(const SwipeCommit &, const SwipeCommit &) = default;
};

/// Release of a drag at horizontal translation `t` with projected end translation `p` (both
/// points, right positive). Commits when |t| > threshold or |p| > 2.2 × threshold, both
/// strictly; the direction is t's when the drag itself passed the threshold, else p's, so a
/// short flick goes where it was thrown even if the finger drifted the other way.
[[nodiscard]] SwipeCommit swipeCommit(double t, double p, double threshold = kSwipeThreshold);

} // namespace qvn
