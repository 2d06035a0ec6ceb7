// SPDX-License-Identifier: MIT
#include "shell/launch/firstframewatch.h"

namespace qvn {

// Counts a window's frame swaps and turns `shown` on at the second. A different window starts the
// count again until then; afterwards no swaps are watched.
FirstFrameWatch::FirstFrameWatch(QObject *parent)
    : QObject(parent)
{
}

void FirstFrameWatch::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_connection);
    m_connection = {};
    m_window = window;
    m_swaps = 0;
    // Queued: the threaded render loop swaps on its own thread.
    if (window && !m_shown)
        m_connection = connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameWatch::onFrameSwapped,
            Qt::QueuedConnection);
    emit windowChanged();
}

void FirstFrameWatch::onFrameSwapped()
{
    if (m_shown || !m_window)
        return;
    if (++m_swaps < 2) {
        // A window with nothing to redraw renders no further frame, so the second swap has to be
        // asked for.
        m_window->update();
        return;
    }
    disconnect(m_connection);
    m_connection = {};
    m_shown = true;
    emit shownChanged();
}

} // namespace qvn

#include "moc_firstframewatch.cpp"
