// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace qvn::testing {

/// A photo as a phone's chooser hands one to the avatar editor: head and shoulders against a
/// sky, wider than tall (so the editor's centre square has something to cut), written as a
/// JPEG to `path`. True when written. Main thread or any, no shared state.
inline bool writeSamplePhoto(const QString &path, int width = 1200, int height = 900)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0xBF, 0xDB, 0xEC));
    sky.setColorAt(1, QColor(0x4F, 0x86, 0xA8));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double unit = height / 10.0;
    const QPointF centre(width / 2.0, height / 2.0);
    p.setBrush(QColor(0x2F, 0x5D, 0x7C)); // shoulders
    p.drawEllipse(centre + QPointF(0, 4.6 * unit), 3.4 * unit, 3 * unit);
    p.setBrush(QColor(0x4A, 0x32, 0x22)); // hair, framing the face
    p.drawEllipse(centre + QPointF(0, -0.8 * unit), 1.8 * unit, 2.0 * unit);
    p.setBrush(QColor(0xE2, 0xB4, 0x8F)); // face
    p.drawEllipse(centre + QPointF(0, -0.2 * unit), 1.4 * unit, 1.7 * unit);
    p.end();
    return picture.save(path, "JPG", 90);
}

} // namespace qvn::testing
