// SPDX-License-Identifier: MIT
#include "core/types/campusplace.h"

namespace qvn {

// Takes the first match: a non-empty building code wins before the coordinates are looked at, even
// for a point outside the box.
CampusPlace campusPlace(
    double lon, double lat, const std::optional<QString> &building, const std::optional<CampusBox> &box)
{
    if (building && !building->isEmpty())
        return { CampusPlace::Kind::Building, *building };
    if (box && box->contains(lon, lat))
        return { CampusPlace::Kind::OnCampus, {} };
    return {};
}

} // namespace qvn
