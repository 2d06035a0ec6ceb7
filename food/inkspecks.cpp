// SPDX-License-Identifier: MIT
#include "food/inkspecks.h"

#include "food/inkspeckframe.h"

#include <QPainter>

namespace qvn {

// Each setter stores its value, signals the change and may ask for a repaint; paint() then
// recomputes the burst from the current size, progress and seed, so no frame is kept between
// calls. m_drawn carries the box from one change to the next, which lets an update cover the
// specks to erase as well as those to draw.
InkSpecks::InkSpecks(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void InkSpecks::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    // A new colour leaves the specks where they are, so their current box is enough.
    if (!m_drawn.isEmpty())
        update(m_drawn.toAlignedRect());
}

void InkSpecks::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    updateFrame();
}

void InkSpecks::setSeed(int seed)
{
    if (m_seed == seed)
        return;
    m_seed = seed;
    Q_EMIT seedChanged();
    updateFrame();
}

void InkSpecks::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    // The burst is centred on the canvas: a new size moves all of it.
    m_drawn = InkSpeckPainter::bounds(inkSpecks(width(), height(), m_progress, m_seed));
    update();
}

void InkSpecks::updateFrame()
{
    const QRectF next = InkSpeckPainter::bounds(inkSpecks(width(), height(), m_progress, m_seed));
    // When progress goes from 0.5 to 1, next is empty and dirty is the old box, which wipes the
    // last specks.
    const QRectF dirty = m_drawn | next;
    m_drawn = next;
    // An empty rectangle would ask for the whole canvas.
    if (!dirty.isEmpty())
        update(dirty.toAlignedRect());
}

void InkSpecks::paint(QPainter *painter)
{
    m_painter.paint(*painter, inkSpecks(width(), height(), m_progress, m_seed), m_color);
}

} // namespace qvn

#include "moc_inkspecks.cpp"
