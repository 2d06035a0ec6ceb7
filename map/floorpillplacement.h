// SPDX-License-Identifier: MIT
#pragma once

#include "map/navfloorslab.h"

#include <QList>
#include <QMap>

namespace qvn {

/// Where the floor pills beside the stack go on screen: the anchor (the current slab, else the
/// middle one) keeps its slab's y; going up the list from it each next slab is placed at most
/// its own y and at least 19 points above the last placed pill, and only when that moves it no
/// more than 15 points; going down likewise below. So neighbouring pills never overlap and none
/// strays far from its slab; a slab that cannot be labelled so gets no pill. Pure function.
struct FloorPillPlacement
{
    static constexpr double kGap = 19;
    static constexpr double kMaxShift = 15;

    /// Slab index → pill y (view points). `ys` holds each slab's projected y in list order;
    /// nothing when the lists differ in length or are empty.
    [[nodiscard]] static QMap<qsizetype, double> wantedPositions(
        const QList<NavFloorSlab> &slabs, const QList<double> &ys);
};

} // namespace qvn
