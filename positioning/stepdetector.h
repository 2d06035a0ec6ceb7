// SPDX-License-Identifier: MIT
#pragma once

#include <limits>
#include <optional>
#include <vector>

namespace qvn {

/// Counts steps in the phone's vertical acceleration (m/s², positive up, along gravity) and
/// tells whether the user stands still. A low-pass filter (time constant `tau`) with
/// hysteresis: an armed detector counts a step when the filtered value rises above `hi`
/// (at least `minInterval` after the last one) and re-arms below `lo`. Stillness is a
/// standard deviation below `stillStd` over the last `stillWindowS`, kept as running sums.
/// Times in seconds on the engine's clock. Not thread-safe; one owner.
class StepDetector
{
public:
    double tau = 0.1;
    double hi = 0.7;
    double lo = -0.3;
    double minInterval = 0.3;
    double stillWindowS = 1.5;
    double stillStd = 0.5;
    double stillNoStepS = 2.0;

    /// Feeds one sample; true when it completes a step. A non-finite `a` changes nothing.
    bool add(double t, double a);
    /// Standard deviation of the samples inside the window (0 with fewer than two).
    [[nodiscard]] double std() const;
    /// Standing still at t: a live accelerometer (last sample ≤ 2 s old), a quiet window and
    /// no step for more than `stillNoStepS`.
    [[nodiscard]] bool stationary(double t) const;

    [[nodiscard]] int steps() const { return m_steps; }
    [[nodiscard]] double lastStepT() const { return m_lastStepT; }

private:
    struct Sample
    {
        double t;
        double a;
    };

    int m_steps = 0;
    double m_lastStepT = -std::numeric_limits<double>::infinity();
    double m_s = 0;
    std::optional<double> m_lastT;
    bool m_armed = true;
    std::vector<Sample> m_win;
    size_t m_winStart = 0;
    double m_sum = 0;
    double m_sum2 = 0;
};

} // namespace qvn
