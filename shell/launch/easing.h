// SPDX-License-Identifier: MIT
#pragma once

// Easing of the launch animation's phases: progress 0…1 in, eased progress out.

#include <algorithm>

namespace qvn::easing {

[[nodiscard]] inline double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

/// Smooth start and end (3x² − 2x³); x in 0…1.
[[nodiscard]] inline double smoothstep(double x)
{
    return x * x * (3 - 2 * x);
}

} // namespace qvn::easing
