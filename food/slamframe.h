// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// One frame of a stamp's slam: the stamp's scale, drop and opacity, the ink-speck burst's
/// progress and the card's horizontal jolt. The default value is the rest value, which the
/// stamp shows before its first slam and after every run.
struct SlamFrame
{
    double scale = 1;
    double drop = 0; ///< points; negative is higher
    double alpha = 1;
    double specks = 1; ///< 0…1; 0 and 1 draw nothing
    double jolt = 0; ///< points, right positive
    friend bool operator==(const SlamFrame &, const SlamFrame &) = default;
};

/// Seconds from the slam's start to the end of its longest track (the specks).
inline constexpr double kSlamRunSeconds = 0.53;

/// The slam at `t` seconds after it started; the rest value before 0 and from the end on.
/// Tracks, all from t = 0:
///  - scale: 1.6, a cubic ease to 0.92 by 0.12 s, then the kit's spring (duration 0.5 s,
///    bounce 0.15) towards 1 for 0.22 s;
///  - drop: −28, a cubic ease to 0 by 0.12 s;
///  - alpha: 0.35, linear to 1 by 0.08 s;
///  - specks: 0, held to 0.11 s, a cubic ease to 1 by 0.53 s;
///  - jolt: 0 to 0.12 s, then linear through 3 (0.155 s), −2.5 (0.205 s), 1.5 (0.255 s) and
///    0 (0.305 s).
/// Cubic segments have no given end speeds: they ease in and out (3u² − 2u³).
[[nodiscard]] SlamFrame slamFrameAt(double t);

} // namespace qvn
