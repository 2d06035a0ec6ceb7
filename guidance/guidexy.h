// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>

namespace qvn {

/// A point in a guide path's own frame: metres east (x) and north (y) of the path origin.
struct GuideXY
{
    double x = 0;
    double y = 0;

    friend bool operator==(const GuideXY &, const GuideXY &) = default;
    friend size_t qHash(const GuideXY &p, size_t seed = 0) { return qHashMulti(seed, p.x, p.y); }
};

} // namespace qvn
