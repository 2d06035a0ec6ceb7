// SPDX-License-Identifier: MIT
#include "map/floorpillplacement.h"

#include <algorithm>

namespace qvn {
namespace {

/// The current slab, else the middle one.
qsizetype anchorOf(const QList<NavFloorSlab> &slabs)
{
    // The first slab flagged current wins, should several be.
    for (qsizetype i = 0; i < slabs.size(); ++i)
        if (slabs[i].current)
            return i;
    // Needs a non-empty list, since an empty one would give index 0 too; four slabs with none
    // current give 2.
    return slabs.size() / 2;
}

} // namespace

QMap<qsizetype, double> FloorPillPlacement::wantedPositions(
    const QList<NavFloorSlab> &slabs, const QList<double> &ys)
{
    QMap<qsizetype, double> wanted;
    if (slabs.isEmpty() || slabs.size() != ys.size())
        return wanted;
    const qsizetype anchor = anchorOf(slabs);
    wanted.insert(anchor, ys[anchor]);
    double last = ys[anchor];
    for (qsizetype i = anchor + 1; i < slabs.size(); ++i) {
        // With the anchor at 100, a next slab at 95 gets min(81, 95) = 81, one at 60 keeps 60.
        last = std::min(last - kGap, ys[i]);
        wanted.insert(i, last);
    }
    last = ys[anchor];
    for (qsizetype i = anchor - 1; i >= 0; --i) {
        last = std::max(last + kGap, ys[i]);
        wanted.insert(i, last);
    }
    return wanted;
}

} // namespace qvn
