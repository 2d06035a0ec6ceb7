// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// Whether `window` has its first frame on screen since the watch was given it. A frame's
/// `frameSwapped` only says it was queued for presenting, so the watch asks the window for one
/// more frame and takes that frame's swap as the first one shown: `shown` turns true then, once,
/// on the main thread (the scene graph may swap on its render thread), and never back; a later
/// window changes nothing. The launch gate starts what its first frame does not need only then,
/// so that work neither delays that frame nor competes with it for memory.
///
/// QML: `FirstFrameWatch { window: item.Window.window }`. Main thread; the window is not owned.
class FirstFrameWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit FirstFrameWatch(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool shown() const { return m_shown; }

signals:
    void windowChanged();
    void shownChanged();

private:
    void onFrameSwapped();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    int m_swaps = 0;
    bool m_shown = false;
};

} // namespace qvn
