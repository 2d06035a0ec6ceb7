// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QQuickWindow;

namespace qvn::shot {

/// Lets each Qt Quick window draw at most one frame every `intervalMs` of wall time.
///
/// The tool waits in wall time while a state's animations play, and a window whose animations
/// run asks for the next frame as soon as one is drawn: under Mesa's software rasteriser that
/// is a frame every few tens of milliseconds at scale 2, each one thrown away, since only the
/// grab at the end is kept (and it draws the window anew). The throttle holds back the window's
/// update requests that come sooner than the interval and asks again once it has passed, so a
/// window that wanted a frame always gets one. A window with items to lay out draws at once:
/// layouts, positioners and views (their rows) settle only in a frame, and a step that looks for
/// an item must find it. Animations keep their length: with the basic render loop the scene
/// graph's run on a timer, and the map's follow elapsed time, not the count of frames.
///
/// A step that moves the screen's clock on bit by bit (a walk, a minute's wait) wants only
/// the state at its end drawn: while a `Hold` lives, no window draws at all, not
/// even to lay items out, and a window that asked draws once the last hold has ended.
///
/// Install on the application (it sees the events of every window). Main thread.
class FrameThrottle : public QObject
{
    Q_OBJECT
public:
    explicit FrameThrottle(int intervalMs, QObject *parent = nullptr);

    /// Keeps every window from drawing while it lives; holds nest. Not to outlive the throttle;
    /// a throttle that is not installed holds nothing back.
    class Hold
    {
    public:
        explicit Hold(FrameThrottle &throttle);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        FrameThrottle &m_throttle;
    };

    /// How long a screen should draw after a hold before its picture is taken or the next step
    /// runs: a map's camera moves and its names' placement come to rest only in frames.
    static constexpr int kSettleAfterHoldMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct WindowFrames
    {
        QElapsedTimer sinceLastFrame;
        bool askAgainPending = false;
    };
    void askAgainLater(QQuickWindow *window, WindowFrames &frames);
    void release();

    int m_intervalMs;
    int m_holds = 0;
    QList<QPointer<QQuickWindow>> m_heldBack;
    QHash<QQuickWindow *, WindowFrames> m_windows;
};

} // namespace qvn::shot
