// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "venue/store/navfeature.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A building outline shown at campus zoom levels. Identified by `code`; no equality, so every
/// write of the scene's `buildingShapes` notifies.
struct NavBuildingShape
{
    QString code;
    std::optional<QString> name;
    QList<NavPolygon> polygons; ///< degrees
    NavLonLat center; ///< the building's reference point
    NavLonLat labelAt; ///< where the name is drawn (MapGeometry::largestPolygonLabelPoint)
    double areaM2 = 0; ///< MapGeometry::polygonsAreaM2; larger buildings are drawn below smaller
};

/// How much of the building shapes a map shows: shapes and names, shapes only, nothing.
enum class NavBuildingsMode { full, outlineOnly, off };

} // namespace qvn
