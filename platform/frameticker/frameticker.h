// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace qvn {

/// A source of display frames. While running it emits `tick(timestamp, targetTimestamp)` once
/// per frame: `timestamp` is when the previous frame was shown, `targetTimestamp` when the frame
/// being prepared will be shown (seconds on a monotonic clock). Stopped, it emits nothing.
/// Threads: main thread.
class FrameTicker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrameTicker() override;

    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;

signals:
    void tick(double timestamp, double targetTimestamp);
};

} // namespace qvn
