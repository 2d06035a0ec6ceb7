// SPDX-License-Identifier: MIT
#include "platform/quickframeticker/quickwindowframeticker.h"

#include <QQuickWindow>
#include <QScreen>

namespace qvn {

// Turns a window's afterAnimating signals into ticks. The stored connection is the running state:
// start() makes it and asks for a first frame, onFrame() ticks and asks for the next, and stop()
// drops it, as does the window's destruction.
QuickWindowFrameTicker::QuickWindowFrameTicker(QQuickWindow *window, QObject *parent)
    : FrameTicker(parent)
    , m_window(window)
{
    m_clock.start();
    if (window)
        connect(window, &QObject::destroyed, this, &QuickWindowFrameTicker::stop);
}

QuickWindowFrameTicker::~QuickWindowFrameTicker()
{
    stop();
}

void QuickWindowFrameTicker::start()
{
    if (isRunning() || !m_window)
        return;
    // Taken afresh, so the first tick after a pause counts from this start, not from the last tick
    // before it.
    m_last = m_clock.nsecsElapsed() / 1e9;
    m_connection = connect(m_window, &QQuickWindow::afterAnimating, this, &QuickWindowFrameTicker::onFrame);
    m_window->update();
}

void QuickWindowFrameTicker::stop()
{
    if (m_connection)
        disconnect(m_connection);
    m_connection = {};
}

double QuickWindowFrameTicker::frameInterval() const
{
    const QScreen *screen = m_window ? m_window->screen() : nullptr;
    const double rate = screen ? screen->refreshRate() : 0.0;
    return rate >= 1.0 ? 1.0 / rate : 1.0 / 60.0;
}

void QuickWindowFrameTicker::onFrame()
{
    const double now = m_clock.nsecsElapsed() / 1e9;
    const double previous = m_last;
    // Stored before the emit: a slot that stops and restarts the ticker sets a newer time, which
    // must not be overwritten.
    m_last = now;
    emit tick(previous, now + frameInterval());
    // A slot may have stopped us; otherwise keep the frames coming.
    if (isRunning() && m_window)
        m_window->update();
}

} // namespace qvn

#include "moc_quickwindowframeticker.cpp"
