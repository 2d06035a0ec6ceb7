// SPDX-License-Identifier: MIT
#pragma once

#include "food/inkspeckframe.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace qvn {

/// Paints an ink-speck frame's ellipses, antialiased, much faster than QPainter's own ellipses
/// (which flatten each ellipse into a polygon and rasterise it every frame): each shape's
/// coverage is worked out per device pixel from its distance to the ellipse's edge, into a
/// small sprite kept between frames, which is then blended unscaled. The result matches
/// QPainter's antialiased ellipses within a few levels per channel at the edges.
/// Needs a painter whose device transform only scales and translates (any other falls back
/// to QPainter's ellipses). The sprite only grows: after the first frames a frame allocates
/// nothing. Not thread-safe; one painter per item.
class InkSpeckPainter
{
public:
    /// Fills the frame's shapes in `color` at the frame's opacity.
    void paint(QPainter &painter, const InkSpeckFrame &frame, const QColor &color);

    /// What painting `frame` may touch, in the frame's points (its shapes with a point's margin
    /// for the soft edges); empty when it draws nothing.
    [[nodiscard]] static QRectF bounds(const InkSpeckFrame &frame);

private:
    QImage m_sprite;
};

} // namespace qvn
