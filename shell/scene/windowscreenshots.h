// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QQuickWindow;

namespace qvn {

/// Writes what a window shows to a PNG file: once its first frame is on screen, then every
/// `intervalMs` while the program runs, each time replacing the file whole (a reader never
/// sees half a picture). For runs without a display (`make run` under Xvfb), where nobody
/// looks at the window.
///
/// Main thread; the window may go away first (nothing is written then). A file that cannot be
/// written is reported once on stderr; the program goes on.
class WindowScreenshots final : public QObject
{
    Q_OBJECT

public:
    WindowScreenshots(QQuickWindow *window, QString path, int intervalMs = 2000, QObject *parent = nullptr);

    /// Grabs the window now and writes the file; false when there is no window or the write
    /// failed.
    bool writeNow();
    /// How many files were written.
    [[nodiscard]] int written() const { return m_written; }

private:
    QPointer<QQuickWindow> m_window;
    QString m_path;
    QTimer m_timer;
    int m_written = 0;
    bool m_reportedFailure = false;
};

} // namespace qvn
