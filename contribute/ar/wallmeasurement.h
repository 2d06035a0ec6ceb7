// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"

#include <optional>
#include <vector>

namespace qvn {

/// Distances in metres to the walls left and right of the camera, each from the lower tenth
/// of the depth samples on its side; a side with fewer than 6 samples has none.
struct WallMeasurement
{
    std::optional<double> left;
    std::optional<double> right;
    int leftCount = 0;
    int rightCount = 0;
};

/// The value at index n / 10 of the sorted values; nothing for fewer than 6. Sorts in place.
[[nodiscard]] std::optional<double> lowerDecile(std::vector<float> &values);

/// Wall distances from the frame's depth map, sampled every 8th row and column from 4 on:
/// depths strictly between 0.2 and 5.0 m, points strictly between 0.3 and 3.0 m ahead on the
/// horizontal viewing direction and within 0.8 m of the camera's height, more than 0.3 m to a
/// side. Nothing when the camera looks nearly straight up or down, or when the image size or
/// intrinsics are zero or not finite. Pure; any thread.
[[nodiscard]] std::optional<WallMeasurement> measureWalls(const ArFrame &frame, const ArSceneDepth &depth);

} // namespace qvn
