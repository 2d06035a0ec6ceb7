// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace qvn::map {

/// Where a name placed along a line sits on screen.
struct LineLabelPlacement
{
    /// The label's centre: the middle of the segment that carries it, in points.
    QPointF centre;
    /// Degrees clockwise on screen from the x axis, in (−90, 90]: along the segment and never
    /// upside down.
    double angleDegrees = 0;
    /// The segment's first point in the line.
    qsizetype segment = 0;
};

/// Places a label `labelWidth` points wide along the longest segment of `points` (screen
/// points, y down) that holds it; none when no segment does, or when the line has no finite
/// segment. Ties go to the earlier segment. Pure.
[[nodiscard]] std::optional<LineLabelPlacement> placeAlongLongestSegment(
    const QList<QPointF> &points, double labelWidth);

/// The axis-aligned box around a `size` label centred on `centre` and turned by
/// `angleDegrees` clockwise: what collision tests compare. Pure.
[[nodiscard]] QRectF rotatedLabelBounds(QPointF centre, QSizeF size, double angleDegrees);

} // namespace qvn::map
