// SPDX-License-Identifier: MIT
#include "positioning/armapalignment.h"

#include <cmath>

namespace qvn {

// Carries points through a planar rotation and shift and back: `toMap` rotates by theta and then
// shifts, and `toAR` undoes the two steps in reverse order.
PlanarPoint ARMapAlignment::toMap(const PlanarPoint &p) const
{
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return { c * p.x - s * p.y + tx, s * p.x + c * p.y + ty };
}

PlanarPoint ARMapAlignment::toAR(const PlanarPoint &q) const
{
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // The shift comes off first because `toMap` added it last: with theta 90° and tx 5, (1, 0)
    // goes to (5, 1) and back.
    const double dx = q.x - tx;
    const double dy = q.y - ty;
    return { c * dx + s * dy, c * dy - s * dx };
}

} // namespace qvn
