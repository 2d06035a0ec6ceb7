// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>

namespace qvn {

/// Frames from a camera while started. A source without a camera starts nothing and says so
/// (`hasCamera`), so the scanner shows black with its overlay and no message.
///
/// Threads: main thread; `frame` is emitted on the main thread.
class CameraFrames : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool hasCamera() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool running() const = 0;

signals:
    void frame(const QImage &image);
};

} // namespace qvn
