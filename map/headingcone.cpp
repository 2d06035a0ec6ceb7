// SPDX-License-Identifier: MIT
#include "map/headingcone.h"

#include <QPainter>
#include <QPainterPath>

namespace qvn {

HeadingCone::HeadingCone(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The path in paint() uses fixed coordinates, so the item must have this size.
    setSize({ kSide, kSide });
}

void HeadingCone::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void HeadingCone::paint(QPainter *painter)
{
    QPainterPath path(QPointF(35, 35));
    path.lineTo(17, 2);
    path.quadTo(35, -6, 53, 2);
    path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // Replaces the alpha of a copy, so color() still returns the colour as set and its own alpha
    // has no effect.
    fill.setAlphaF(0.35f);
    painter->fillPath(path, fill);
}

} // namespace qvn
