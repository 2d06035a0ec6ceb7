// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylefeature.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <vector>

namespace qvn::mapstyle {

/// The features of a GeoJSON shape source, read for the style engine: a FeatureCollection, a
/// single Feature or a bare geometry. Positions are degrees (longitude, latitude); a
/// GeometryCollection becomes one feature per member geometry, each with the feature's id and
/// properties.
///
/// Bad input never fails the whole source and never crashes: bytes that are not JSON or not
/// GeoJSON give no features and `readable` false; a feature that is not an object, has no usable
/// geometry or an unknown geometry type is skipped with an error naming it ("features[3]: …");
/// a position that is not two finite numbers or lies off the globe (|longitude| > 180,
/// |latitude| > 90) is dropped (counted in `droppedPositions`), and so is a line left with fewer
/// than 2 positions, a ring with fewer than 4 and a polygon without its outer ring. Nesting of
/// geometry collections and the number of positions are capped (StyleLimits). Plain value; safe
/// on any thread.
struct GeoJsonSource
{
    std::vector<StyleFeature> features; ///< in document order
    std::vector<QString> errors; ///< at most 100 texts; `skippedFeatures` counts them all
    int skippedFeatures = 0;
    int droppedPositions = 0;
    bool readable = false;
    bool featureCollection = false; ///< the document is a FeatureCollection (not a Feature or a geometry)

    [[nodiscard]] static GeoJsonSource read(const QByteArray &json);
    [[nodiscard]] static GeoJsonSource fromJson(const QJsonValue &json);
};

} // namespace qvn::mapstyle
