// SPDX-License-Identifier: MIT
#pragma once

// The records the camera assistant writes into a walk's chunk buffer, as positional lists.
// Times are seconds since 1970 to 3 decimals, halves away from zero. Pure.

#include "contribute/ar/trackingclass.h"
#include "contribute/ar/wallmeasurement.h"

#include <QString>
#include <array>
#include <nlohmann/json.hpp>

namespace qvn {

/// "events": [time, kind, detail].
[[nodiscard]] nlohmann::json arEventRecord(double now, const char *kind, const QString &detail);

/// "arkit_pose": [t, x, y, z (3 decimals), qx, qy, qz, qw (4 decimals; the rotation of the
/// camera transform), state code, reason code, segment].
[[nodiscard]] nlohmann::json arPoseRecord(
    double t, const std::array<float, 16> &transform, const TrackingClass &tracking, int segment);

/// "walls": [t, left, right (2 decimals, null for a side without a value), left count, right count].
[[nodiscard]] nlohmann::json arWallsRecord(double t, const WallMeasurement &walls);

} // namespace qvn
