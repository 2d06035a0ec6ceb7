// SPDX-License-Identifier: MIT
#include "ui/pinshape.h"

#include "ui/pinpaths.h"

#include <QPainter>

namespace qvn {

// Fills the outline or the lettered pin in one colour. Setters store a differing value, schedule a
// repaint and emit the one changed() signal that the three properties share.
PinShape::PinShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PinShape::setLetters(bool letters)
{
    if (m_letters == letters)
        return;
    m_letters = letters;
    update();
    emit changed();
}

void PinShape::setShift(qreal shift)
{
    if (m_shift == shift)
        return;
    m_shift = shift;
    update();
    emit changed();
}

void PinShape::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit changed();
}

void PinShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // fitted() returns a transformed copy and leaves the shared path as it was. In a 64 x 32 item
    // the scale is 1, so the mark is 32 wide and centred.
    painter->fillPath(PinPaths::fitted(m_letters ? PinPaths::withLetters() : PinPaths::outline(),
                          QRectF(0, 0, width(), height()), m_shift),
        m_color);
}

} // namespace qvn

#include "moc_pinshape.cpp"
