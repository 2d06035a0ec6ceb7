// SPDX-License-Identifier: MIT
#include "socials/camerapreviewitem.h"

#include "platform/camera/cameraframes.h"

#include <QPainter>

namespace qvn {

// Paints the newest camera picture so that it fills the item. Frames arrive through the connection
// made in setFrames; showFrame stores each usable one, shrunk if needed, and update() schedules
// the paint call that crops and draws it.
CameraPreviewItem::CameraPreviewItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setFillColor(Qt::black);
}

QObject *CameraPreviewItem::frames() const
{
    return m_frames.data();
}

void CameraPreviewItem::setFrames(QObject *frames)
{
    // An object of another type casts to null and so clears the source.
    auto *source = qobject_cast<CameraFrames *>(frames);
    if (source == m_frames)
        return;
    disconnect(m_connection);
    m_frames = source;
    if (source)
        m_connection = connect(source, &CameraFrames::frame, this, &CameraPreviewItem::showFrame);
    emit framesChanged();
}

void CameraPreviewItem::showFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    // Read before the frame is replaced, so the signal marks only the step from no picture to a
    // picture.
    const bool had = hasFrame();
    m_frame = std::max(frame.width(), frame.height()) > kMaxSide
        ? frame.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : frame;
    if (!had)
        emit hasFrameChanged();
    update();
}

void CameraPreviewItem::paint(QPainter *painter)
{
    if (m_frame.isNull() || width() <= 0 || height() <= 0)
        return;
    // Aspect fill: the part of the frame with the item's shape, centred.
    const qreal scale = std::max(width() / m_frame.width(), height() / m_frame.height());
    // In frame pixels: a 1280x720 frame in a 360x720 item has scale 1, so a 360x720 part is shown
    // from x = 460.
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source((m_frame.width() - shown.width()) / 2, (m_frame.height() - shown.height()) / 2,
        shown.width(), shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(0, 0, width(), height()), m_frame, source);
}

} // namespace qvn

#include "moc_camerapreviewitem.cpp"
