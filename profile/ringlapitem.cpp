// SPDX-License-Identifier: MIT
#include "profile/ringlapitem.h"

#include "profile/stats/engine/ringgeometry.h"

#include <QConicalGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// QPainter's angles run counter-clockwise from 3 o'clock in 1/16 degree.
constexpr int kTop = 90 * 16;
constexpr double kTrackOpacity = 0.16;
constexpr double kShadowOpacity = 0.35;
constexpr double kShadowBlur = 0.18; ///< of the line width

int clockwiseSpan(double fraction)
{
    return -int(std::lround(fraction * 360 * 16));
}

/// From the top clockwise: start colour at 0, end colour at `reach` of the turn and beyond.
/// Qt's conical gradient runs counter-clockwise, so the stops are mirrored.
QConicalGradient lapGradient(QPointF centre, double reach, const QColor &start, const QColor &end)
{
    QConicalGradient gradient(centre, 90);
    gradient.setColorAt(0, end);
    gradient.setColorAt(1 - reach, end);
    gradient.setColorAt(1, start);
    return gradient;
}

void paintSecondLap(QPainter &painter, const QRectF &stroke, double lap2, const QColor &end, double lineWidth)
{
    // The lap's head casts a soft shadow on the lap below it: a few wider, fainter discs under
    // the round end, so the overlap reads as lying on top. Only the head: a shadow under the
    // whole lap would grey the first lap where it shows through.
    // Clockwise from 12 o'clock; the shadow falls a little ahead of the head.
    const double blur = kShadowBlur * lineWidth;
    const double radius = stroke.width() / 2;
    const double turn = 2 * M_PI * lap2 + blur / 2 / radius;
    const QPointF head(
        stroke.center().x() + radius * std::sin(turn), stroke.center().y() - radius * std::cos(turn));
    painter.setPen(Qt::NoPen);
    for (int step = 3; step >= 1; --step) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(float(kShadowOpacity / 3));
        painter.setBrush(shade);
        const double r = lineWidth / 2 + blur * step / 3;
        painter.drawEllipse(head, r, r);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(end, lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(stroke, kTop, clockwiseSpan(lap2));
}

} // namespace

RingLapItem::RingLapItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RingLapItem::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
    Q_EMIT progressChanged();
}

void RingLapItem::setStartColor(const QColor &color)
{
    if (color == m_start)
        return;
    m_start = color;
    update();
    Q_EMIT startColorChanged();
}

void RingLapItem::setEndColor(const QColor &color)
{
    if (color == m_end)
        return;
    m_end = color;
    update();
    Q_EMIT endColorChanged();
}

void RingLapItem::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    update();
    Q_EMIT lineWidthChanged();
}

void RingLapItem::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    paintRing(*painter, QPointF((width() - side) / 2, (height() - side) / 2), side, m_progress, m_start,
        m_end, m_lineWidth);
}

void RingLapItem::paintRing(QPainter &painter, QPointF topLeft, double diameter, double progress,
    const QColor &start, const QColor &end, double lineWidth)
{
    if (!(diameter > lineWidth) || !(lineWidth > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double inset = lineWidth / 2;
    const QRectF stroke(topLeft.x() + inset, topLeft.y() + inset, diameter - lineWidth, diameter - lineWidth);
    const QPointF centre = stroke.center();

    QColor track = start;
    track.setAlphaF(float(start.alphaF() * kTrackOpacity));
    painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(stroke);

    const LapSplit laps = LapSplit::of(progress);
    if (laps.first > 0) {
        const QConicalGradient gradient = lapGradient(centre, std::max(laps.first, 0.01), start, end);
        painter.setPen(QPen(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        painter.drawArc(stroke, kTop, clockwiseSpan(laps.first));
    }
    if (laps.first > 0.001) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(start);
        painter.drawEllipse(QPointF(centre.x(), stroke.top()), lineWidth / 2, lineWidth / 2);
        painter.setBrush(Qt::NoBrush);
    }
    if (laps.second > 0)
        paintSecondLap(painter, stroke, laps.second, end, lineWidth);
    painter.restore();
}

} // namespace qvn

#include "moc_ringlapitem.cpp"
