// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapmesh.h"

#include <QList>
#include <QPointF>

namespace qvn::map {

/// How a line is stroked, with every length in the same local units as its points.
struct StrokeStyle
{
    double width = 1.0;
    QList<double> dashPattern; ///< on, off, on, off… lengths; empty or all zero: solid
    bool roundCaps = false;
    bool roundJoins = false;
    bool closed = false; ///< a ring: the last point joins the first
    int roundSegments = 8; ///< segments of a full disc for round caps and joins
};

/// Turns a polyline into triangles: one quad per segment (or per dash piece), discs for round
/// joins and caps. Overlapping pieces of one translucent stroke blend twice where they overlap
/// (joints); the map's translucent strokes are thin enough that this does not show.
/// Pure function of its inputs; non-finite points are skipped.
struct StrokeExtruder
{
    /// Appends the triangles of `points` stroked with `style` to `mesh`.
    static void extrude(const QList<QPointF> &points, const StrokeStyle &style, MapMesh &mesh);
};

} // namespace qvn::map
