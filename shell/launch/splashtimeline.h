// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "shell/launch/splashframevalues.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace qvn {

class Clock;
class FrameTicker;
class SystemClock;

/// The timing of the launch splash: the frame clock, the three waits that decide when the fill
/// completes, and the values each frame draws.
///
/// Frames: every tick of the frame ticker is one frame at `clock.now()`. The first frame starts
/// the animation (`start`); a frame that comes more than 0.4 s after the previous one starts
/// it over, until the splash is marked ready. `frame()` holds the values of the latest frame.
///
/// Marking ready (`readyAt`, set once, the clock's time): the earlier of
///  - `ready` true and 0.35 s since `start` (the minimum display), and
///  - 1.2 s since `start` (the maximum wait); a restart before then marks ready at once.
/// 0.3 s after `readyAt` the fill haptic plays (`filled` goes to 1); 0.2 s later
/// `finishRequested` is emitted. `tap()` emits it at once. Once `stop()` ran (the gate took the
/// splash away) no wait goes on and nothing more is emitted; frames still draw.
///
/// Each wait restarts when what it depends on changes: the maximum wait on `start` (a
/// restarted wait still marks ready when its sleep is cut short), the minimum display on
/// `ready` and `start` (cut short, it does nothing), the finish on `readyAt` (cut short, the
/// haptic still plays but no finish follows).
///
/// Clock and frames: the C++ constructor takes them (tests: `ManualClock`,
/// `ManualFrameTicker`). Made by QML, the timeline takes those given to
/// `useForNewTimelines`, else the system clock and the frames of `window`.
/// Main thread only; times in seconds on the clock.
class SplashTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready WRITE setReady NOTIFY readyChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int filled READ filled NOTIFY filledChanged)
    Q_PROPERTY(bool markedReady READ markedReady NOTIFY markedReadyChanged)

public:
    explicit SplashTimeline(QObject *parent = nullptr);
    /// Runs on `clock` and `ticker` (neither owned; both must outlive the timeline) and starts
    /// the ticker.
    SplashTimeline(Clock &clock, FrameTicker &ticker, QObject *parent = nullptr);
    ~SplashTimeline() override;

    /// Tests: the clock and ticker that timelines made by QML from now on run on; nullptr
    /// for both goes back to the system clock and the window's frames.
    static void useForNewTimelines(Clock *clock, FrameTicker *ticker);

    bool ready() const { return m_ready; }
    void setReady(bool ready);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    QQuickWindow *window() const { return m_window; }
    /// Frames then come from this window (unless a ticker was given).
    void setWindow(QQuickWindow *window);
    int filled() const { return m_filled; }
    bool markedReady() const { return m_readyAt.has_value(); }

    std::optional<double> start() const { return m_start; }
    std::optional<double> readyAt() const { return m_readyAt; }
    /// The values of the latest frame (the default, invisible values before the first).
    const SplashFrameValues &frame() const { return m_frame; }

    /// A tap on the splash: asks to finish at once.
    Q_INVOKABLE void tap();
    /// The splash is going away: every wait ends without effect. Frames go on.
    Q_INVOKABLE void stop();

    /// The values of a frame at `now` for an animation started at `start`, the splash marked
    /// ready at `readyAt` (if it was). Pure. Non-finite times count as the start itself.
    static SplashFrameValues frameValues(
        double now, double start, std::optional<double> readyAt, bool reduceMotion);

    static constexpr double kMinimumDisplay = 0.35;
    static constexpr double kMaximumWait = 1.2;
    static constexpr double kHapticAfterReady = 0.3;
    static constexpr double kFinishAfterHaptic = 0.2;
    static constexpr double kFrameGap = 0.4;

signals:
    void readyChanged();
    void reduceMotionChanged();
    void windowChanged();
    void filledChanged();
    void markedReadyChanged();
    /// A new frame's values are in `frame()`.
    void frameChanged();
    /// The gate should take the splash away (may come more than once).
    void finishRequested();

private:
    void attach(Clock *clock, FrameTicker *ticker);
    void onFrame();
    double animationStart(double now);
    void setStart(double start);
    void markReady();
    void restartMaximumWait();
    void restartMinimumDisplay();
    void restartFinish();
    QCoro::Task<> maximumWait(CancelToken token);
    QCoro::Task<> minimumDisplay(CancelToken token);
    QCoro::Task<> finish(CancelToken token);

    Clock *m_clock = nullptr;
    QPointer<FrameTicker> m_ticker;
    std::unique_ptr<SystemClock> m_ownClock;
    FrameTicker *m_ownTicker = nullptr;
    QPointer<QQuickWindow> m_window;

    bool m_ready = false;
    bool m_reduceMotion = false;
    bool m_stopped = false;
    int m_filled = 0;
    std::optional<double> m_start;
    std::optional<double> m_readyAt;
    std::optional<double> m_lastFrame;
    SplashFrameValues m_frame;
    CancelToken m_maximumWaitToken;
    CancelToken m_minimumDisplayToken;
    CancelToken m_finishToken;
};

} // namespace qvn
