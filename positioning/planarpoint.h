// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace qvn {

/// A point in a plane, metres. Used both for AR positions (see `fromAR`) and for map
/// positions in the campus LocalFrame.
struct PlanarPoint
{
    double x = 0;
    double y = 0;

    /// From an AR world position: x = arX, y = −arZ (the AR z axis points back toward the
    /// viewer, so −z is forward).
    [[nodiscard]] static PlanarPoint fromAR(double arX, double arZ) { return { arX, -arZ }; }

    /// Euclidean distance, metres.
    [[nodiscard]] double dist(const PlanarPoint &other) const { return std::hypot(x - other.x, y - other.y); }

    friend bool operator==(const PlanarPoint &, const PlanarPoint &) = default;
};

} // namespace qvn
