// SPDX-License-Identifier: MIT
#include "platform/map/linelabelplacement.h"

#include <cmath>
#include <numbers>

namespace qvn::map {

// Picks the segment a name is written along and computes the upright box that the turned label
// fills, from the same centre and clockwise angle.
std::optional<LineLabelPlacement> placeAlongLongestSegment(const QList<QPointF> &points, double labelWidth)
{
    std::optional<LineLabelPlacement> best;
    double bestLength = 0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        if (!std::isfinite(length) || !std::isfinite(a.x()) || !std::isfinite(a.y()) || length < labelWidth
            || length <= bestLength)
            continue;
        // With y down, this angle runs clockwise. A half turn keeps text upright: 135° becomes
        // −45°, and −90° becomes 90°.
        double angle = std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
        if (angle > 90)
            angle -= 180;
        else if (angle <= -90)
            angle += 180;
        bestLength = length;
        best = LineLabelPlacement { (a + b) / 2.0, angle, i };
    }
    return best;
}

QRectF rotatedLabelBounds(QPointF centre, QSizeF size, double angleDegrees)
{
    const double radians = angleDegrees * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    // Each side adds its projection on both axes: a 100 by 20 label turned 90° needs a box 20 by
    // 100.
    const double w = size.width() * c + size.height() * s;
    const double h = size.width() * s + size.height() * c;
    return { centre.x() - w / 2, centre.y() - h / 2, w, h };
}

} // namespace qvn::map
