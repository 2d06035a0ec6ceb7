// SPDX-License-Identifier: MIT
#include "profile/stats/engine/ringgeometry.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Works out nested rings from the outside in and turns a tap into a new selection. ringDiameter
// feeds strokeRadius, tapAt compares the distance with those radii, and selectionAfterTap applies
// the hit to the current selection. ringProgress and LapSplit::of are separate from taps: the
// first gives an unlimited ratio, the second cuts such a ratio into two laps.
double RingGeometry::ringDiameter(int index) const
{
    return diameter - 2 * index * (lineWidth + gap);
}

double RingGeometry::strokeRadius(int index) const
{
    return (ringDiameter(index) - lineWidth) / 2;
}

RingGeometry::Tap RingGeometry::tapAt(double distance, int ringCount) const
{
    if (!std::isfinite(distance) || distance > diameter / 2)
        return {};
    // With the default sizes this is 9.5, so ring 0 (radius 60) takes 50.5 to 69.5 and ring 1
    // (radius 41) takes 31.5 to 50.5; the bands meet without a gap.
    const double halfBand = (lineWidth + gap) / 2;
    for (int index = 0; index < ringCount; ++index) {
        if (std::abs(distance - strokeRadius(index)) <= halfBand)
            return { TapKind::ring, index };
    }
    return { TapKind::hole, -1 };
}

LapSplit LapSplit::of(double progress)
{
    // clamp would let NaN through; infinity also becomes 0 here, not two full laps.
    if (!std::isfinite(progress))
        progress = 0;
    return { std::clamp(progress, 0.0, 1.0), std::clamp(progress - 1, 0.0, 1.0) };
}

double ringProgress(double value, double goal)
{
    if (!(value > 0) || !(goal > 0) || !std::isfinite(value) || !std::isfinite(goal))
        return 0;
    return value / goal;
}

int selectionAfterTap(int selected, RingGeometry::Tap tap)
{
    switch (tap.kind) {
    case RingGeometry::TapKind::outside:
        return selected;
    case RingGeometry::TapKind::hole:
        return -1;
    case RingGeometry::TapKind::ring:
        return selected == tap.ring ? -1 : tap.ring;
    }
    return selected;
}

} // namespace qvn
