// SPDX-License-Identifier: MIT
#include "shell/scene/windowscreenshots.h"

#include <QImage>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTextStream>

namespace qvn {

WindowScreenshots::WindowScreenshots(QQuickWindow *window, QString path, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_path(std::move(path))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowScreenshots::writeNow);
    if (!window)
        return;
    // The first picture as soon as a frame has been drawn, then on the timer.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (m_written == 0 && !m_timer.isActive()) {
                m_timer.start();
                // Not inside the frame's own signal: grabbing renders another frame.
                QTimer::singleShot(0, this, &WindowScreenshots::writeNow);
            }
        },
        Qt::QueuedConnection);
}

bool WindowScreenshots::writeNow()
{
    if (!m_window)
        return false;
    const QImage image = m_window->grabWindow();
    QSaveFile file(m_path);
    const bool ok
        = !image.isNull() && file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
    if (!ok) {
        if (!m_reportedFailure)
            QTextStream(stderr) << "quorvane: cannot write the window to " << m_path << Qt::endl;
        m_reportedFailure = true;
        return false;
    }
    ++m_written;
    return true;
}

} // namespace qvn

#include "moc_windowscreenshots.cpp"
