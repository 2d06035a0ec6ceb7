// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>
#include <array>

namespace qvn {

/// One frame of the ink-speck burst behind a slammed stamp: five specks, each an ellipse with a
/// small round droplet further out, spreading on a flattened ellipse, shrinking to 55 % and
/// fading as the burst runs. Fixed size: a frame allocates nothing.
struct InkSpeckFrame
{
    static constexpr int kMaxShapes = 10;
    int count = 0; ///< shapes to fill: 0 or 10
    double opacity = 0; ///< of the whole burst
    std::array<QRectF, kMaxShapes> shapes {}; ///< bounding boxes of the ellipses to fill
};

/// The burst for a canvas of `width` × `height` points at progress `t` (0…1) with `seed`:
/// nothing unless 0.001 < t < 0.999; the same seed always draws the same pattern.
[[nodiscard]] InkSpeckFrame inkSpecks(double width, double height, double t, int seed);

} // namespace qvn
