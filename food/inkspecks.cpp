// SPDX-License-Identifier: MIT
#include "food/inkspecks.h"

#include "food/inkspeckframe.h"

#include <QPainter>

namespace qvn {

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
    update();
}

void InkSpecks::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    update();
}

void InkSpecks::setSeed(int seed)
{
    if (m_seed == seed)
        return;
    m_seed = seed;
    Q_EMIT seedChanged();
    update();
}

void InkSpecks::paint(QPainter *painter)
{
    draw(*painter, size(), m_color, m_progress, m_seed);
}

void InkSpecks::draw(QPainter &painter, const QSizeF &size, const QColor &color, double progress, int seed)
{
    const InkSpeckFrame frame = inkSpecks(size.width(), size.height(), progress, seed);
    if (frame.count == 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(frame.opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < frame.count; ++i)
        painter.drawEllipse(frame.shapes[i]);
}

} // namespace qvn
