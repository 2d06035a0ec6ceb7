// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapoverlay.h"
#include "platform/mapstyle/stylelayer.h"

#include <QList>
#include <vector>

namespace qvn::vectormap {

/// A "fill" or "line" style layer as view-core overlays, evaluated at one zoom:
///
/// - fill: one polygon per polygon part (holes kept) in "fill-color" at "fill-opacity", with a
///   hairline outline in "fill-outline-color" when the layer sets one;
/// - line: one polyline per line part and one closed outline per polygon ring, in "line-color"
///   at "line-opacity", "line-width" points wide, dashes of "line-dasharray" in line widths,
///   round caps and joins when "line-cap"/"line-join" say "round"; a "line-blur" softens the
///   edges: the line is drawn in four passes of growing width whose alphas add up to the
///   line's, so it fades out over the blur width.
///
/// Features the filter refuses, and geometry of another kind, draw nothing. Every overlay gets
/// `order`, so the layer keeps its place when it is drawn again. Pure function.
struct VectorFlatLayer
{
    [[nodiscard]] static QList<map::MapOverlay> overlays(const mapstyle::StyleLayer &layer,
        const std::vector<mapstyle::StyleFeature> &features, double zoom, double order);
};

} // namespace qvn::vectormap
