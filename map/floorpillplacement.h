// SPDX-License-Identifier: MIT
#pragma once

#include "map/navfloorslab.h"

#include <QList>
#include <QMap>
#include <cmath>

namespace qvn {

/// Where the floor pills beside the stack go on screen: the anchor (the current slab, else the
/// middle one) keeps its slab's y; going up the list from it each next slab is placed at its own
/// y, or 19 points above the last placed pill where that is nearer; going down likewise below.
/// So neighbouring pills never overlap and every floor gets its pill, however thin the floors
/// are drawn. A pill moved more than 15 points from its slab is drawn with a leader to it
/// (`needsLeader`), so it still plainly names its floor. Pure function.
struct FloorPillPlacement
{
    static constexpr double kGap = 19;
    static constexpr double kMaxShift = 15;

    /// Slab index → pill y (view points), one for every slab. `ys` holds each slab's projected y
    /// in list order; nothing when the lists differ in length or are empty.
    [[nodiscard]] static QMap<qsizetype, double> wantedPositions(
        const QList<NavFloorSlab> &slabs, const QList<double> &ys);

    /// Whether a pill at `pillY` for a slab drawn at `slabY` lies too far from it to name it
    /// without a leader.
    [[nodiscard]] static bool needsLeader(double pillY, double slabY)
    {
        return std::abs(pillY - slabY) > kMaxShift;
    }
};

} // namespace qvn
