// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace qvn {

/// The sizes of nested rings and what a tap on them hits. All lengths in points; ring 0 is the
/// outermost, each next one `lineWidth + gap` further in on every side. Pure.
struct RingGeometry
{
    double diameter = 136;
    double lineWidth = 16;
    double gap = 3;

    /// The outer diameter of ring `index`'s square; its stroke runs at (that − lineWidth) / 2.
    [[nodiscard]] double ringDiameter(int index) const;
    /// The radius of ring `index`'s stroke centre line.
    [[nodiscard]] double strokeRadius(int index) const;

    /// What a tap at `distance` from the centre means for `ringCount` rings: nothing when it
    /// falls outside the cluster's circle (the cluster takes no taps there), else the first
    /// ring whose band (stroke ± (lineWidth + gap) / 2) holds it — so a tap on the border
    /// between two bands hits the outer one —, else the hole in the middle (`hole`).
    enum class TapKind { outside, ring, hole };
    struct Tap
    {
        TapKind kind = TapKind::outside;
        int ring = -1;
        friend bool operator==(const Tap &, const Tap &) = default;
    };
    [[nodiscard]] Tap tapAt(double distance, int ringCount) const;
};

/// A ring's progress split into its two laps, each within [0, 1]; anything past two laps
/// draws as two full laps.
struct LapSplit
{
    double first = 0;
    double second = 0;
    friend bool operator==(const LapSplit &, const LapSplit &) = default;

    [[nodiscard]] static LapSplit of(double progress);
};

/// The progress a ring shows: value / goal, 0 for a value or goal not above 0 or not finite.
/// No upper limit (a second lap is drawn from it).
[[nodiscard]] double ringProgress(double value, double goal);

/// The selection after a tap: a ring toggles its own selection, the hole clears it, a tap
/// outside the cluster keeps it. -1 is no selection.
[[nodiscard]] int selectionAfterTap(int selected, RingGeometry::Tap tap);

} // namespace qvn
