// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The campus as a longitude/latitude box in degrees (WGS 84), bounds inclusive.
struct CampusBox
{
    double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
    [[nodiscard]] bool contains(double lon, double lat) const
    {
        return lon >= minLon && lon <= maxLon && lat >= minLat && lat <= maxLat;
    }
    friend bool operator==(const CampusBox &, const CampusBox &) = default;
};

/// Where a position lies for the social figures: in a building, elsewhere on campus, or away.
struct CampusPlace
{
    enum class Kind { building, onCampus, away };
    Kind kind = Kind::away;
    QString building; ///< the building code when `kind` is `building`
    [[nodiscard]] bool isAway() const { return kind == Kind::away; }
    friend bool operator==(const CampusPlace &, const CampusPlace &) = default;
};

/// The position's building when it names one (not empty); else "on campus" when the box is
/// known and holds the point; else away. Without a box only positions in a building count, so
/// a deployment that sets none never takes a position at home for one on campus. Points that
/// are not finite are away.
[[nodiscard]] CampusPlace campusPlace(
    double lon, double lat, const std::optional<QString> &building, const std::optional<CampusBox> &box);

} // namespace qvn
