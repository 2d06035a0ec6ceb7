// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class CameraFrames;

/// The camera's picture behind the scanner: the newest frame of `frames` (a `CameraFrames`),
/// scaled to fill the whole item keeping its aspect ratio, the overflow cut off. Black until the
/// first frame. A huge frame is shrunk once when it arrives, so drawing stays cheap; a null
/// frame is ignored.
///
/// Threads: main thread.
class CameraPreviewItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *frames READ frames WRITE setFrames NOTIFY framesChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)

public:
    static constexpr int kMaxSide = 1280;

    explicit CameraPreviewItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QObject *frames() const;
    void setFrames(QObject *frames);
    [[nodiscard]] bool hasFrame() const { return !m_frame.isNull(); }
    /// Shows `frame` (what a frame signal of the source does).
    void showFrame(const QImage &frame);

    void paint(QPainter *painter) override;

signals:
    void framesChanged();
    void hasFrameChanged();

private:
    QPointer<CameraFrames> m_frames;
    QMetaObject::Connection m_connection;
    QImage m_frame;
};

} // namespace qvn
