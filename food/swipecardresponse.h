// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// How a swipe card looks at one drag position: its colour response, its two washes, its
/// shadows and the opacity of its two stamps.
struct SwipeCardResponse
{
    double brightness = 0; ///< added brightness, −1…1 (0: unchanged)
    double saturation = 1; ///< saturation factor (1: unchanged)
    double glow = 0; ///< opacity of the bright accent glow around the card
    double accentWash = 0; ///< opacity of the bright accent wash (screen blend), top trailing
    double blackWash = 0; ///< opacity of the black wash from the leading edge
    double shadowOpacity = 0.14; ///< the drop shadow
    double shadowRadius = 12; ///< points
    double shadowOffsetY = 6; ///< points, downwards
    double likeStamp = 0; ///< opacity of the "YUM" stamp
    double nopeStamp = 0; ///< opacity of the "NOPE" stamp
};

/// The card's response to its like progress `q` (horizontal drag / 110 points; +1 at the like
/// threshold, −1 at the pass threshold) in the light or dark scheme, with `slam` the stamp that
/// has slammed (+1 like, −1 pass, 0 none). The colour response is measured against 140 points
/// of drag, so it keeps deepening a little past the threshold; the dark scheme softens it.
/// Stamps fade in to 0.4 as the drag nears their threshold and show fully once slammed.
[[nodiscard]] SwipeCardResponse swipeCardResponse(double q, bool dark, double slam = 0);

} // namespace qvn
