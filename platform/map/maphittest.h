// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointF>

namespace qvn::map {

/// Geometry tests for taps, in any planar units (the map view uses mercator units).
struct MapHitTest
{
    /// Even-odd rule over every ring with at least three points: a point inside a hole (a ring
    /// inside the outer one) is outside the polygon, as on the vector map. Points on an edge count
    /// as whichever side the crossing rule puts them.
    [[nodiscard]] static bool polygonContains(const QList<QList<QPointF>> &rings, QPointF point);

    /// Shortest distance from `point` to the polyline; infinity without a segment.
    [[nodiscard]] static double distanceToPolyline(const QList<QPointF> &points, QPointF point);
};

} // namespace qvn::map
