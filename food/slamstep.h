// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// The like progress (drag / 110 points) below which a slammed stamp lifts again: 95 points
/// on the slammed side.
inline constexpr double kSlamKeepProgress = 95.0 / 110.0;
/// The stamp lands this long after the slam starts: its haptic waits for it.
inline constexpr double kSlamHapticDelaySeconds = 0.11;

/// What one change of the top card's like progress does to its stamp.
struct SlamStep
{
    enum class Kind { none, slam, reset };
    Kind kind = Kind::none;
    int direction = 0; ///< the new `slam`: +1 like, −1 pass, 0 after a reset or nothing
    /// Slam: the keyframe run plays (a new tilt, the jolt, the specks); off under Reduce Motion.
    bool animate = false;
    /// Slam: the medium haptic's wait, seconds (0: at once, under Reduce Motion).
    double hapticDelay = 0;
    /// Reset: the stamp's fade back, milliseconds (an ease-out, or the kit's reduced motion).
    int resetMs = 0;
};

/// The stamp's step for the new like progress `q` with `slam` the stamp now slammed (+1, −1 or
/// 0): slam past ±1 unless that side already slammed; lift a slammed stamp once the drag falls
/// back below 95 points on its side (or crosses over without passing the other threshold).
/// A drag from beyond one threshold straight beyond the other slams again.
[[nodiscard]] SlamStep slamStep(double q, int slam, bool reduceMotion);

/// The stamp's rotation, degrees: −14 for the like stamp, +14 for the pass stamp, plus the
/// slam's random tilt except under Reduce Motion.
[[nodiscard]] double stampAngle(bool like, double slamTilt, bool reduceMotion);

} // namespace qvn
