// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "navigate/navroutedisplay.h"

#include <QList>
#include <vector>

namespace qvn {

/// Which of a floor's units may lie near a point: the units' bounding boxes (degrees) in a
/// uniform grid, so a lookup touches a few cells instead of every outline. Conservative: a unit
/// whose box cannot be trusted (a non-finite vertex) or that spans too many cells is always a
/// candidate; a unit without vertices never is.
///
/// Built over the units' outlines (unit i of the list is index i); a plain value, any thread.
class NavUnitIndex
{
public:
    explicit NavUnitIndex(const QList<NavRouteDisplay::Unit> &units);

    /// Indices of the units whose box comes within the margins (degrees) of the point, in
    /// ascending order, into `found` (cleared first). Every unit with vertices when the point or
    /// a margin is not finite.
    void candidates(NavLonLat point, double marginLon, double marginLat, std::vector<int> &found) const;

private:
    struct Box
    {
        double minLon, maxLon, minLat, maxLat;
        bool hasVertices = false;
        bool usable = true;
    };
    [[nodiscard]] int column(double lon) const;
    [[nodiscard]] int row(double lat) const;

    std::vector<Box> m_boxes;
    std::vector<int> m_always; ///< units checked for every point
    double m_lon0 = 0, m_lat0 = 0, m_cellLon = 1, m_cellLat = 1;
    int m_columns = 0, m_rows = 0;
    /// Unit indices per cell, row-major, ascending within a cell: those of cell k are
    /// m_cellUnits[m_cellStart[k] .. m_cellStart[k + 1]).
    std::vector<int> m_cellStart;
    std::vector<int> m_cellUnits;
};

} // namespace qvn
