// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frameticker/frameticker.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

class QQuickWindow;

namespace qvn {

/// Frames of a Qt Quick window: one tick per frame the window prepares (its `afterAnimating`
/// signal, on the main thread before the frame is drawn). While running it asks the window for
/// the next frame after each tick, so the window keeps drawing only while something follows
/// it. `timestamp` is the time of the previous tick, `targetTimestamp` this tick plus one
/// refresh interval of the window's screen (60 Hz when unknown), seconds on a monotonic clock.
///
/// The window is not owned; once it is gone the ticker stops. Main thread.
class QuickWindowFrameTicker : public FrameTicker
{
    Q_OBJECT
public:
    explicit QuickWindowFrameTicker(QQuickWindow *window, QObject *parent = nullptr);
    ~QuickWindowFrameTicker() override;

    void start() override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override { return bool(m_connection); }

    /// Seconds between frames of the window's screen.
    [[nodiscard]] double frameInterval() const;

private:
    void onFrame();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    QElapsedTimer m_clock;
    double m_last = 0;
};

} // namespace qvn
