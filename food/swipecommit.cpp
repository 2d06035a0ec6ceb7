// SPDX-License-Identifier: MIT
#include "food/swipecommit.h"

#include <cmath>

namespace qvn {

// Tests finiteness first, then the drag, then the projection, and gives a default, non-committing
// result when neither passes its limit.
SwipeCommit swipeCommit(double t, double p, double threshold)
{
    if (!std::isfinite(t) || !std::isfinite(p))
        return {};
    if (std::abs(t) > threshold)
        return { true, t > 0 };
    if (std::abs(p) > kSwipeFlickFactor * threshold)
        return { true, p > 0 };
    return {};
}

} // namespace qvn
