// SPDX-License-Identifier: MIT
#include "ui/markerdrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qvn {

// Builds the marker shapes as paths, paints them with a caller's painter, and wraps that painting
// in functions that return finished images. The banner's parts take their positions from
// `ribbonRect`, so outline and name move together. The image functions work out the sizes and set
// the pixel ratio, which lets the drawing code below them work in points.
QPainterPath MarkerDrawing::footprintPath(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(QRectF(r.x() + 0.1 * r.width(), r.y(), 0.8 * r.width(), 0.58 * r.height()));
    path.addEllipse(
        QRectF(r.x() + 0.2 * r.width(), r.y() + 0.66 * r.height(), 0.6 * r.width(), 0.34 * r.height()));
    path.setFillRule(Qt::WindingFill);
    return path;
}

void MarkerDrawing::drawFootstepMark(
    QPainter &painter, bool left, const QColor &fill, const QRectF &rect, qreal s)
{
    // The usual rectangle is 0.55 s wide, so a shift of 0.45 s puts a right print against the
    // right edge: for s = 24 it covers 10.8 to 24.
    const QRectF moved = rect.translated(left ? 0 : 0.45 * s, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(footprintPath(moved), fill);
    painter.restore();
}

QRectF MarkerDrawing::ribbonRect(qreal W, qreal B)
{
    // The 6 points left free on each side are filled by the ribbon's tails, which end exactly at
    // the banner's edges.
    return QRectF((W - B) / 2 + 6, 28, B - 12, 20);
}

QPainterPath MarkerDrawing::ribbonPath(qreal W, qreal B)
{
    const QRectF r = ribbonRect(W, B);
    const qreal minX = r.left(), maxX = r.left() + r.width();
    const qreal minY = r.top(), maxY = r.bottom(), midX = minX + r.width() / 2, midY = r.center().y();
    QPainterPath p;
    p.moveTo(minX - 6, minY + 4);
    p.lineTo(minX, minY);
    // A quadratic curve reaches half way to its control point, so the top edge rises 2 points in
    // the middle; the bottom edge below rises by the same amount.
    p.quadTo(midX, minY - 4, maxX, minY);
    p.lineTo(maxX + 6, minY + 4);
    // The notch cuts 4 points into the tail, slightly below mid-height.
    p.lineTo(maxX + 2, midY + 2);
    p.lineTo(maxX + 6, maxY);
    p.lineTo(maxX, maxY - 3);
    p.quadTo(midX, maxY - 7, minX, maxY - 3);
    p.lineTo(minX - 6, maxY);
    p.lineTo(minX - 2, midY + 2);
    p.closeSubpath();
    return p;
}

QPointF MarkerDrawing::namePosition(qreal W, qreal B, qreal tw, qreal th)
{
    const QRectF r = ribbonRect(W, B);
    // The extra 2 points upwards match the rise of the curved edges at the middle.
    return { r.left() + r.width() / 2 - tw / 2, r.center().y() - th / 2 - 2 };
}

void MarkerDrawing::drawFriendBanner(QPainter &painter, const QColor &ink, const QColor &ground,
    const QString &name, const QFont &font, const QColor &textColor, qreal W, qreal imageHeight, qreal B,
    qreal tw, qreal th)
{
    Q_UNUSED(imageHeight)
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath prints = footprintPath(QRectF(W / 2 - 9, 2, 7, 14));
    prints.addPath(footprintPath(QRectF(W / 2 + 2, 10, 7, 14)));
    prints.setFillRule(Qt::WindingFill);
    painter.fillPath(prints, ink);
    if (B >= 12) {
        const QPainterPath ribbon = ribbonPath(W, B);
        painter.fillPath(ribbon, ground);
        painter.strokePath(ribbon, QPen(ink, 1));
        painter.setFont(font);
        painter.setPen(textColor);
        const QPointF at = namePosition(W, B, tw, th);
        // One point wider than the measured text, as slack at the right end.
        painter.drawText(
            QRectF(at, QSizeF(tw + 1, th)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    }
    painter.restore();
}

QImage MarkerDrawing::renderFootstep(bool left, const QColor &fill, qreal s, qreal scale)
{
    // Rounded up so no part of a point is cut off, and at least 1 so that a size of 0 still gives
    // a valid image: s = 24 at scale 1.1 gives 27 pixels.
    const int side = std::max(1, int(std::ceil(s * scale)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before the painter is opened, so that its coordinates are points rather than pixels.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    drawFootstepMark(painter, left, fill, QRectF(0, 0, 0.55 * s, s), s);
    return image;
}

QImage MarkerDrawing::renderFriendBanner(const QString &name, const QFont &font, const QColor &ink,
    const QColor &ground, const QColor &textColor, qreal scale)
{
    const QFontMetricsF metrics(font);
    const qreal tw = std::ceil(metrics.horizontalAdvance(name));
    const qreal th = std::ceil(metrics.height());
    // 22 is the 12 points `ribbonRect` takes off plus 5 points of ribbon on each side of the name.
    const qreal B = tw + 22;
    // A short name keeps its narrow ribbon, centred in the wider image: tw = 10 gives B = 32 in W
    // = 40.
    const qreal W = std::max<qreal>(40, B);
    const qreal H = 52;
    QImage image(int(std::ceil(W * scale)), int(std::ceil(H * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    drawFriendBanner(painter, ink, ground, name, font, textColor, W, H, B, tw, th);
    return image;
}

} // namespace qvn
