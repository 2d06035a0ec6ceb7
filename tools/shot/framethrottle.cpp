// SPDX-License-Identifier: MIT
#include "tools/shot/framethrottle.h"

#include <QEvent>
#include <QQuickWindow>
#include <QTimer>
#include <QtQuickTest/quicktest.h>
#include <utility>

namespace qvn::shot {

FrameThrottle::FrameThrottle(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_intervalMs(intervalMs)
{
}

bool FrameThrottle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest)
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window)
        return false;
    if (m_holds > 0) {
        if (!m_heldBack.contains(window))
            m_heldBack.append(window);
        return true;
    }
    auto known = m_windows.find(window);
    if (known == m_windows.end()) {
        // Forgotten with the window, so that a new window at the same address starts afresh.
        connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        known = m_windows.insert(window, {});
        known->sinceLastFrame.start();
        return false;
    }
    // Items wait for the frame to lay themselves out (layouts, positioners) and a view makes its
    // rows then: a step that looks for an item finds it only after that frame.
    if (known->sinceLastFrame.hasExpired(m_intervalMs) || QQuickTest::qIsPolishScheduled(window)) {
        known->sinceLastFrame.start();
        return false;
    }
    askAgainLater(window, *known);
    return true;
}

FrameThrottle::Hold::Hold(FrameThrottle &throttle)
    : m_throttle(throttle)
{
    ++m_throttle.m_holds;
}

FrameThrottle::Hold::~Hold()
{
    if (--m_throttle.m_holds == 0)
        m_throttle.release();
}

void FrameThrottle::release()
{
    const QList<QPointer<QQuickWindow>> windows = std::exchange(m_heldBack, {});
    for (const QPointer<QQuickWindow> &window : windows) {
        if (window)
            window->requestUpdate();
    }
}

void FrameThrottle::askAgainLater(QQuickWindow *window, WindowFrames &frames)
{
    if (frames.askAgainPending)
        return;
    frames.askAgainPending = true;
    const qint64 wait = std::max<qint64>(0, m_intervalMs - frames.sinceLastFrame.elapsed());
    QTimer::singleShot(wait, window, [this, window] {
        if (auto known = m_windows.find(window); known != m_windows.end())
            known->askAgainPending = false;
        window->requestUpdate();
    });
}

} // namespace qvn::shot

#include "moc_framethrottle.cpp"
