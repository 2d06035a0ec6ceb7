// SPDX-License-Identifier: MIT
#include "ui/quillstroke.h"

#include <QPainter>
#include <algorithm>

namespace qvn {

QuillStroke::QuillStroke(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QPainterPath QuillStroke::path(const QRectF &rect)
{
    const qreal w = rect.width();
    QPainterPath p;
    p.moveTo(rect.left(), rect.center().y() + 1);
    p.cubicTo(0.3 * w, rect.top(), 0.7 * w, rect.bottom(), rect.right(), rect.center().y() - 1);
    return p;
}

// An equal value returns before update() and changed(), so a binding that yields the same colour
// again costs no repaint.
void QuillStroke::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit changed();
}

void QuillStroke::setLineWidth(qreal width)
{
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    update();
    emit changed();
}

void QuillStroke::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored)
        return;
    m_mirrored = mirrored;
    update();
    emit changed();
}

void QuillStroke::setTrimEnd(qreal trim)
{
    trim = std::clamp<qreal>(trim, 0, 1);
    // qFuzzyCompare() compares relative to the operands, which breaks down when one of them is 0.
    // Trim may be exactly 0, so both sides are shifted by 1 into the range 1 to 2.
    if (qFuzzyCompare(m_trimEnd + 1, trim + 1))
        return;
    m_trimEnd = trim;
    update();
    emit changed();
}

void QuillStroke::paint(QPainter *painter)
{
    if (width() <= 0 || height() <= 0 || m_trimEnd <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Maps x to width() - x: in an item 100 wide, x = 0 lands at 100. The translate has to precede
    // the scale, or the flipped stroke would fall left of the item.
    if (m_mirrored) {
        painter->translate(width(), 0);
        painter->scale(-1, 1);
    }
    QPainterPath p = path(QRectF(0, 0, width(), height()));
    if (m_trimEnd < 1) {
        // Trim by sampling the curve up to the fraction of its length.
        QPainterPath trimmed;
        const int steps = 48;
        trimmed.moveTo(p.pointAtPercent(0));
        // With m_trimEnd = 0.5, step 24 samples the curve at 0.25 and step 48 at 0.5, so the 48
        // segments cover just the kept part, however short it is.
        for (int i = 1; i <= steps; ++i)
            trimmed.lineTo(p.pointAtPercent(m_trimEnd * i / steps));
        p = trimmed;
    }
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->strokePath(p, pen);
}

} // namespace qvn

#include "moc_quillstroke.cpp"
