// SPDX-License-Identifier: MIT
#include "socials/dashedoutlineitem.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace qvn {

// Draws a dashed rounded rectangle just inside the item's bounds. The setters clamp their value
// and pass it to one helper, which stores it, announces it and schedules a repaint only if it
// differs.
DashedOutlineItem::DashedOutlineItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template <typename T> void DashedOutlineItem::set(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
    update();
}

void DashedOutlineItem::setColor(const QColor &color)
{
    set(m_color, color);
}

void DashedOutlineItem::setRadius(qreal radius)
{
    set(m_radius, std::max<qreal>(0, radius));
}

void DashedOutlineItem::setLineWidth(qreal width)
{
    set(m_lineWidth, std::max<qreal>(0.5, width));
}

void DashedOutlineItem::setDash(qreal dash)
{
    set(m_dash, std::max<qreal>(1, dash));
}

void DashedOutlineItem::paint(QPainter *painter)
{
    // A stroke is centred on its path, so half its width must be kept free: a 100 wide item with a
    // 1.5 line gets a 98.5 wide box.
    const qreal inset = m_lineWidth / 2;
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The setter's 0.5 minimum keeps the division below from hitting zero; dash 6 at width 1.5
    // becomes 4.
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    // Qt measures dash patterns in line widths.
    pen.setDashPattern({ m_dash / m_lineWidth, m_dash / m_lineWidth });
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal r = std::min({ m_radius, box.width() / 2, box.height() / 2 });
    painter->drawRoundedRect(box, r, r);
}

} // namespace qvn

#include "moc_dashedoutlineitem.cpp"
