// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace qvn::map {

/// A point on the Earth in WGS 84 degrees: latitude north, longitude east. Plain value; the map
/// layer keeps its own type so it includes nothing of the venue or core libraries.
struct MapCoordinate
{
    double latitude = 0;
    double longitude = 0;

    /// Both finite and inside the web-mercator band (|latitude| < 85.06°, |longitude| <= 180°).
    [[nodiscard]] bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) < 85.06
            && std::abs(longitude) <= 180.0;
    }

    friend bool operator==(const MapCoordinate &, const MapCoordinate &) = default;
};

} // namespace qvn::map
