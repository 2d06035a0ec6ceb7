// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/planarpoint.h"

namespace qvn {

/// A planar rigid transform from AR coordinates to map coordinates (rotation, then shift;
/// no scaling), with the quality of the fit that produced it.
struct ARMapAlignment
{
    double theta = 0; ///< rotation AR → map, radians, counter-clockwise
    double tx = 0; ///< shift along map x, metres
    double ty = 0; ///< shift along map y, metres
    int anchors = 0; ///< anchors held for the segment when the fit was made
    double rmsM = 0; ///< weighted RMS residual, metres; 0 with fewer than three pairs

    /// AR point to map point.
    [[nodiscard]] PlanarPoint toMap(const PlanarPoint &p) const;
    /// Map point to AR point; the exact inverse of toMap.
    [[nodiscard]] PlanarPoint toAR(const PlanarPoint &q) const;

    friend bool operator==(const ARMapAlignment &, const ARMapAlignment &) = default;
};

} // namespace qvn
