// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/sharecadence.h"

#include <optional>

namespace qvn {

/// Cadence of background sampling: short beacon bursts of the positioning engine, 30 s apart
/// while the user walks, runs or cycles, 180 s apart otherwise. The numbers are location
/// sharing's scan cadence (`ShareCadence`), which decides how fresh a shared position stays;
/// this adds only how often the service looks. Pure; times in seconds.
class BurstSchedule
{
public:
    static constexpr double burstPollS = 0.5; ///< how often a burst looks at the estimate
    static constexpr double waitPollS = 5; ///< how often the pause between bursts is checked

    /// A burst that started `elapsed` seconds ago ends now.
    [[nodiscard]] static bool burstDone(double elapsed, int scans, std::optional<double> spreadM);
    /// The next burst is due `sinceEnd` seconds after the previous one ended.
    [[nodiscard]] static bool nextBurstDue(double sinceEnd, bool moving);
    /// Whether a resume after a pause at `pausedAt` resets the engine's belief.
    [[nodiscard]] static bool resetBelief(std::optional<double> pausedAt, double now);
};

} // namespace qvn
