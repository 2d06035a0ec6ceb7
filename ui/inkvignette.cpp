// SPDX-License-Identifier: MIT
#include "ui/inkvignette.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace qvn {

// Fills the item with a radial gradient that is clear in the middle and coloured towards the rim,
// and accepts no mouse buttons. The setters store a changed value, request a repaint and then
// signal; radii are stored as given and limited only in `paint`.
InkVignette::InkVignette(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void InkVignette::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void InkVignette::setInnerRadius(qreal radius)
{
    if (qFuzzyCompare(m_inner, radius))
        return;
    m_inner = radius;
    update();
    emit radiiChanged();
}

void InkVignette::setOuterRadius(qreal radius)
{
    if (qFuzzyCompare(m_outer, radius))
        return;
    m_outer = radius;
    update();
    emit radiiChanged();
}

void InkVignette::paint(QPainter *painter)
{
    // At least 1, so the division below is defined; with `inner` held to 0...outer the stop stays
    // in 0...1. Radii 180 and 620 put it at about 0.29.
    const qreal outer = std::max<qreal>(1, m_outer);
    const qreal inner = std::clamp<qreal>(m_inner, 0, outer);
    QRadialGradient gradient(QPointF(width() / 2, height() / 2), outer);
    // Same red, green and blue with alpha 0, so only the opacity changes along the gradient.
    QColor clear = m_color;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(inner / outer, clear);
    gradient.setColorAt(1, m_color);
    gradient.setSpread(QGradient::PadSpread);
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

} // namespace qvn

#include "moc_inkvignette.cpp"
