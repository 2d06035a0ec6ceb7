// SPDX-License-Identifier: MIT
#include "food/inkspeckpainter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

/// The part of a pixel centred `d` device pixels from an edge (inside when negative) that
/// lies inside.
float coverage(float d)
{
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

/// Signed distance in device pixels from (x, y), relative to the centre, to the edge of the
/// ellipse with radii `a` and `b`, to first order (exact on the axes, close near the edge).
float ellipseDistance(float x, float y, float a, float b)
{
    const float ia = 1 / (a * a);
    const float ib = 1 / (b * b);
    const float g = x * x * ia + y * y * ib - 1;
    const float gx = 2 * x * ia;
    const float gy = 2 * y * ib;
    const float slope = std::sqrt(gx * gx + gy * gy);
    return slope > 1e-6f ? g / slope : -std::max(a, b);
}

} // namespace

QRectF InkSpeckPainter::bounds(const InkSpeckFrame &frame)
{
    QRectF box;
    for (int i = 0; i < frame.count; ++i)
        box |= frame.shapes[i];
    return box.isEmpty() ? QRectF() : box.adjusted(-1, -1, 1, 1);
}

void InkSpeckPainter::paint(QPainter &painter, const InkSpeckFrame &frame, const QColor &color)
{
    if (frame.count == 0 || frame.opacity <= 0)
        return;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(frame.opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int i = 0; i < frame.count; ++i)
            painter.drawEllipse(frame.shapes[i]);
        painter.restore();
        return;
    }
    // Draw in device pixels: undo whatever scale lies between the painter's world and its
    // device (the item's contents scale, the device pixel ratio).
    painter.save();
    painter.setWorldTransform(device.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setOpacity(1);
    const float alpha = float(color.alphaF() * std::clamp(frame.opacity, 0.0, 1.0) * painter.opacity());
    const QRgb rgb = color.rgb();
    const float red = float(qRed(rgb));
    const float green = float(qGreen(rgb));
    const float blue = float(qBlue(rgb));
    for (int i = 0; i < frame.count; ++i) {
        const QRectF shape = device.mapRect(frame.shapes[i]);
        const float a = float(shape.width() / 2);
        const float b = float(shape.height() / 2);
        if (!(a > 0 && b > 0))
            continue;
        const float cx = float(shape.center().x());
        const float cy = float(shape.center().y());
        const int x0 = int(std::floor(shape.left())) - 1;
        const int y0 = int(std::floor(shape.top())) - 1;
        const int w = int(std::ceil(shape.right())) + 1 - x0;
        const int h = int(std::ceil(shape.bottom())) + 1 - y0;
        if (m_sprite.width() < w || m_sprite.height() < h) {
            m_sprite = QImage(std::max(w, m_sprite.width()), std::max(h, m_sprite.height()),
                QImage::Format_ARGB32_Premultiplied);
        }
        for (int row = 0; row < h; ++row) {
            auto *line = reinterpret_cast<QRgb *>(m_sprite.scanLine(row));
            const float y = float(y0 + row) + 0.5f - cy;
            for (int col = 0; col < w; ++col) {
                const float x = float(x0 + col) + 0.5f - cx;
                const float k = alpha * coverage(ellipseDistance(x, y, a, b));
                line[col] = qRgba(
                    int(red * k + 0.5f), int(green * k + 0.5f), int(blue * k + 0.5f), int(255 * k + 0.5f));
            }
        }
        painter.drawImage(QPoint(x0, y0), m_sprite, QRect(0, 0, w, h));
    }
    painter.restore();
}

} // namespace qvn
