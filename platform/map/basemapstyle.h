// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemap.h"
#include "platform/map/mapcolor.h"
#include "platform/map/mapoverlay.h"

#include <QList>
#include <QString>

namespace qvn::map {

/// The colours a base map is drawn in; the caller passes its palette (the map engines' base
/// palette of the look on show). Plain value.
struct BaseMapColors
{
    MapColor land, water, park, building, road, roadCasing, majorRoad, label, labelHalo;
};

/// A name the base map writes on the map: a road's name at the middle of its line, or a point
/// of interest's name at its point. Plain value.
struct BaseMapLabel
{
    /// A point of interest's place; for a road, halfway along `line`.
    MapCoordinate coordinate;
    QString text;
    bool pointOfInterest = false;
    /// Smaller ranks are placed first: points of interest, then major roads, then the rest.
    int rank = 0;
    /// A road's longest piece, which its name is written along; empty for a point of interest.
    QList<MapCoordinate> line;
    friend bool operator==(const BaseMapLabel &, const BaseMapLabel &) = default;
};

/// How the one-file base map looks: which of its layers and classes become fills, lines and
/// labels, in what colours and widths. The point-of-interest classes shown are those of the
/// system map's filter (public transport, parks, cafés, restaurants, universities); others are
/// left out. Layers and classes it does not know draw nothing. Pure functions; any thread.
class BaseMapStyle
{
public:
    /// The land colour under the map's extent (its bounding box grown by a tenth), then fills
    /// (land cover, parks, water, outside buildings), then casings, then lines
    /// (waterways, rail, paths, roads), each group in file order.
    [[nodiscard]] static QList<MapOverlay> overlays(const BaseMap &map, const BaseMapColors &colors);
    /// Road names (each name once, at the middle of its longest line) and points of interest
    /// of the filter, in rank order (ties in file order).
    [[nodiscard]] static QList<BaseMapLabel> labels(const BaseMap &map);
    /// Whether a point of interest of this class is shown.
    [[nodiscard]] static bool showsPointOfInterest(const QString &featureClass);
};

} // namespace qvn::map
