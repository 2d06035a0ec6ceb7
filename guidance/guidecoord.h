// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>

namespace qvn {

/// A route coordinate: longitude in degrees east, latitude in degrees north.
struct GuideCoord
{
    double lon = 0;
    double lat = 0;

    friend bool operator==(const GuideCoord &, const GuideCoord &) = default;
    friend size_t qHash(const GuideCoord &c, size_t seed = 0) { return qHashMulti(seed, c.lon, c.lat); }
};

} // namespace qvn
