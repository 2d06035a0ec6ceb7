// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcoordinate.h"
#include "platform/mapstyle/stylefeature.h"
#include "platform/mapstyle/stylelayer.h"

#include <QImage>
#include <vector>

namespace qvn::vectormap {

/// One disc a "circle" layer draws: its picture, to be centred on `at`.
struct VectorCircle
{
    map::MapCoordinate at;
    QImage picture;
};

/// A "circle" style layer as pictures, evaluated at one zoom: one disc per point of each feature
/// the filter lets through, "circle-radius" points across its middle in "circle-color" at
/// "circle-opacity", ringed by a "circle-stroke-width"-point stroke in "circle-stroke-color" at
/// "circle-stroke-opacity" outside the radius (as the component draws it). Discs keep their size
/// on screen at every zoom. Features without points draw nothing. Equal looks share one image.
/// Pure function (QPainter on QImage: main thread or a worker, not both on one image).
struct VectorCircles
{
    [[nodiscard]] static std::vector<VectorCircle> circles(const mapstyle::StyleLayer &layer,
        const std::vector<mapstyle::StyleFeature> &features, double zoom, qreal devicePixelRatio);
};

} // namespace qvn::vectormap
