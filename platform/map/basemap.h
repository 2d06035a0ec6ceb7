// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcoordinate.h"

#include <QList>
#include <QString>

namespace qvn::map {

/// One drawable piece of the offline base map. Multi-part geometries arrive split, one feature
/// per polygon or line, so a consumer handles exactly three shapes.
struct BaseMapFeature
{
    enum class Geometry { Point, Line, Polygon };

    QString layer; ///< the tile source-layer: "water", "transportation", "poi", …
    QString featureClass; ///< the property "class": "lake", "secondary", "cafe", …
    QString name; ///< "name:de", else "name"; empty when the feature has none
    Geometry geometry = Geometry::Point;
    /// Point: one part of one coordinate. Line: one part of at least two. Polygon: the outer
    /// ring first, then its holes, each closed (first == last) with at least four coordinates.
    /// Every coordinate is valid (MapCoordinate::isValid).
    QList<QList<MapCoordinate>> parts;

    friend bool operator==(const BaseMapFeature &, const BaseMapFeature &) = default;
};

/// The offline base map: the features of one GeoJSON file in file order (drawing order).
struct BaseMap
{
    QList<BaseMapFeature> features;
    /// Features the reader left out (unknown geometry, too few points, bad coordinates).
    int skipped = 0;
};

} // namespace qvn::map
