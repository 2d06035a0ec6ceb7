// SPDX-License-Identifier: MIT
#include "map/floorpillplacement.h"

#include <algorithm>

namespace qvn {

QMap<qsizetype, double> FloorPillPlacement::wantedPositions(
    const QList<NavFloorSlab> &slabs, const QList<double> &ys)
{
    QMap<qsizetype, double> wanted;
    if (slabs.isEmpty() || slabs.size() != ys.size())
        return wanted;
    qsizetype anchor = slabs.size() / 2;
    for (qsizetype i = 0; i < slabs.size(); ++i) {
        if (slabs[i].current) {
            anchor = i;
            break;
        }
    }
    wanted.insert(anchor, ys[anchor]);
    double last = ys[anchor];
    for (qsizetype i = anchor + 1; i < slabs.size(); ++i) {
        const double y = std::min(last - kGap, ys[i]);
        if (ys[i] - y <= kMaxShift) {
            wanted.insert(i, y);
            last = y;
        }
    }
    last = ys[anchor];
    for (qsizetype i = anchor - 1; i >= 0; --i) {
        const double y = std::max(last + kGap, ys[i]);
        if (y - ys[i] <= kMaxShift) {
            wanted.insert(i, y);
            last = y;
        }
    }
    return wanted;
}

} // namespace qvn
