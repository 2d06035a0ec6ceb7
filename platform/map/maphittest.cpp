// SPDX-License-Identifier: MIT
#include "platform/map/maphittest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn::map {

// Both tests walk edges in one pass without stored state: containment counts the edges crossed by
// a ray from the point towards larger x, and distance keeps the smallest over the segments.
bool MapHitTest::polygonContains(const QList<QList<QPointF>> &rings, QPointF point)
{
    bool inside = false;
    for (const QList<QPointF> &ring : rings) {
        const qsizetype n = ring.size();
        if (n < 3)
            continue;
        // `j` trails `i` and starts at the last point, so the closing edge is tested even when the
        // ring doesn't repeat its first point.
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const QPointF &a = ring[i];
            const QPointF &b = ring[j];
            // The strict comparison on both ends counts a vertex at the ray's height once, and
            // skips level edges, which would divide by zero below.
            if ((a.y() > point.y()) != (b.y() > point.y())) {
                const double x = a.x() + (point.y() - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
                if (point.x() < x)
                    inside = !inside;
            }
        }
    }
    return inside;
}

double MapHitTest::distanceToPolyline(const QList<QPointF> &points, QPointF point)
{
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double lengthSquared = dx * dx + dy * dy;
        // Stays 0 for a repeated point, which measures to `a`. Otherwise the clamp keeps the
        // nearest point on the segment: from (0,0) to (10,0), point (13,4) gives 1.3, cut to 1, so
        // the distance is 5.
        double t = 0;
        if (lengthSquared > 0)
            t = std::clamp(((point.x() - a.x()) * dx + (point.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
        best = std::min(best, std::hypot(point.x() - (a.x() + t * dx), point.y() - (a.y() + t * dy)));
    }
    return best;
}

} // namespace qvn::map
