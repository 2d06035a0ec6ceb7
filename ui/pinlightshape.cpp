// SPDX-License-Identifier: MIT
#include "ui/pinlightshape.h"

#include "ui/pinpaths.h"

#include <QPainter>

namespace qvn {

// Fills the highlight path with one colour; each setter stores a differing value, schedules a
// repaint and emits the shared changed().
PinLightShape::PinLightShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PinLightShape::setShift(qreal shift)
{
    if (m_shift == shift)
        return;
    m_shift = shift;
    update();
    emit changed();
}

void PinLightShape::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit changed();
}

void PinLightShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // `shift` scales with the item: at 64 x 64 the scale is 2, so a shift of 3 moves the region 6
    // points.
    painter->fillPath(PinPaths::fitted(PinPaths::light(), QRectF(0, 0, width(), height()), m_shift), m_color);
}

} // namespace qvn

#include "moc_pinlightshape.cpp"
