// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace qvn {

/// Timing of the background scan bursts that keep a shared position current: a pause of 30 s
/// between bursts while moving, 180 s while still; a burst ends after 12 s, or earlier once 4
/// scans agree within 8 m. Seconds and metres; pure functions, any thread.
namespace ShareCadence {

inline constexpr double movingInterval = 30;
inline constexpr double stillInterval = 180;
inline constexpr double burstMax = 12;
inline constexpr int settleMinScans = 4;
inline constexpr double settleSpreadM = 8;
/// A pause in scanning longer than this restarts the position estimate at the next burst.
inline constexpr double resetAfterPause = 20;

/// The pause between two bursts.
[[nodiscard]] double interval(bool moving);
/// Whether a burst `elapsed` seconds old with `scans` scans and this spread may end.
[[nodiscard]] bool burstDone(double elapsed, int scans, std::optional<double> spreadM);
/// The share of time spent scanning with bursts of `burst` seconds.
[[nodiscard]] double dutyCycle(bool moving, double burst);

} // namespace ShareCadence

} // namespace qvn
