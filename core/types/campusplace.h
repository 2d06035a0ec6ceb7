// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"

#include <QString>
#include <optional>

namespace qvn {

/// Where a position is, as presence and sharing count it: in a building, elsewhere on campus,
/// or away. A plain value.
struct CampusPlace
{
    enum class Kind { Building, OnCampus, Away };

    Kind kind = Kind::Away;
    QString building; ///< the building code; empty unless `kind` is Building

    [[nodiscard]] bool isAway() const { return kind == Kind::Away; }

    friend bool operator==(const CampusPlace &, const CampusPlace &) = default;
};

/// The building when the position names one (not empty), else "on campus" when the point lies
/// in `box`, else away. Without a box only positions with a building count. Degrees (WGS 84);
/// coordinates that are not finite numbers are never inside the box.
[[nodiscard]] CampusPlace campusPlace(
    double lon, double lat, const std::optional<QString> &building, const std::optional<CampusBox> &box);

} // namespace qvn
