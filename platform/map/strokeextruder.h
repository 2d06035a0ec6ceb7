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
    /// How far the drawn line may stray from the given points: points that bend the line less
    /// are dropped, and a round join whose arc bulges less past a plain bevel is drawn as the
    /// bevel's one triangle. 0 keeps every point and every disc.
    double tolerance = 0;
};

/// Turns a polyline into triangles: one quad per segment (or per dash piece), discs for round
/// joins and caps. With a tolerance the line is first thinned (Douglas–Peucker): a route
/// sampled every few centimetres would otherwise cost a disc and a quad per sample, dozens of
/// them on one pixel, which a software rasteriser pays for in triangle set-up and overdraw. Overlapping
/// pieces of one translucent stroke blend twice where they overlap (joints); the map's translucent strokes
/// are thin enough that this does not show. Pure function of its inputs; non-finite points are skipped.
struct StrokeExtruder
{
    /// Appends the triangles of `points` stroked with `style` to `mesh`.
    static void extrude(const QList<QPointF> &points, const StrokeStyle &style, MapMesh &mesh);
};

} // namespace qvn::map
