// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// One storey of the stacked-floors view, as `MapGeometry::floorSlabs` builds it: display
/// metres above the bottom of the stack (storeys are spread apart for the view, so these are
/// not building elevations). Identified by `levelId`; equality over all five fields.
struct NavFloorSlab
{
    QString levelId;
    QString name;
    double base = 0; ///< bottom of the slab, display metres
    double top = 0; ///< top of the slab, above `base`
    bool current = false; ///< the level the user is looking at

    friend bool operator==(const NavFloorSlab &, const NavFloorSlab &) = default;
};

} // namespace qvn
