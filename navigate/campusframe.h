// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navbuildingshape.h"

#include <QList>
#include <optional>

namespace qvn {

/// What the browse map frames while it knows no position and nothing is picked: the box round
/// every building's outline (all rings of all polygons), as the south-west and north-east corners
/// a camera command's `fit` takes. Points that are not finite or off the globe are left out;
/// nothing when no point is left. Degrees. Pure function.
[[nodiscard]] std::optional<QList<NavLonLat>> campusFrame(const QList<NavBuildingShape> &buildings);

} // namespace qvn
