// SPDX-License-Identifier: MIT
#include "shell/launch/splashtimeline.h"

#include "platform/clock/clock.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/feedback.h"
#include "platform/frameticker/frameticker.h"
#include "platform/quickframeticker/quickwindowframeticker.h"
#include "shell/launch/easing.h"
#include "ui/kitfeedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

using easing::clamp01;
using easing::smoothstep;

// Drives the splash from two sides that meet in `m_start` and `m_readyAt`. Each tick runs
// `onFrame`, which settles the animation's start and computes the values to draw from the times
// alone. Beside it, coroutines sleep on the same clock: the maximum wait and the minimum display
// race to `markReady`, which launches the finish. Every restart cancels the old wait before
// starting its successor, and `m_stopped` keeps resumed waits from having any effect.
Clock *g_testClock = nullptr;
FrameTicker *g_testTicker = nullptr;

// The liquid's rise before readiness: from 0.06 s towards 88 % with a time constant of 0.22 s.
double rise(double a)
{
    // Approaches 0.88 without reaching it: after 0.22 s the level is about 0.56, so the last part
    // of the fill is left for readiness.
    return a >= 0 ? 0.88 * (1 - std::exp(-a / 0.22)) : 0.0;
}

double finiteOrZero(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

} // namespace

SplashTimeline::SplashTimeline(QObject *parent)
    : QObject(parent)
{
    Clock *clock = g_testClock;
    if (!clock) {
        m_ownClock = std::make_unique<SystemClock>();
        clock = m_ownClock.get();
    }
    // Without a test ticker this passes null, so no frames come until `setWindow` supplies a
    // ticker.
    attach(clock, g_testTicker);
}

SplashTimeline::SplashTimeline(Clock &clock, FrameTicker &ticker, QObject *parent)
    : QObject(parent)
{
    attach(&clock, &ticker);
}

SplashTimeline::~SplashTimeline()
{
    // Waits cut short here resume inside `stop`, see `m_stopped` and return untouched.
    stop();
}

void SplashTimeline::useForNewTimelines(Clock *clock, FrameTicker *ticker)
{
    g_testClock = clock;
    g_testTicker = ticker;
}

void SplashTimeline::attach(Clock *clock, FrameTicker *ticker)
{
    m_clock = clock;
    m_ticker = ticker;
    if (m_ticker) {
        connect(m_ticker, &FrameTicker::tick, this, &SplashTimeline::onFrame);
        m_ticker->start();
    }
}

void SplashTimeline::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    // A ticker given from outside stays; otherwise the frames are the window's own.
    if (!m_ticker || m_ticker == m_ownTicker) {
        // Deleting the old ticker also drops its connection to `onFrame`, so frames of the former
        // window no longer arrive. A null window leaves the timeline without a ticker.
        delete m_ownTicker;
        m_ownTicker = window ? new QuickWindowFrameTicker(window, this) : nullptr;
        m_ticker = nullptr;
        attach(m_clock, m_ownTicker);
        if (window)
            window->update();
    }
    emit windowChanged();
}

void SplashTimeline::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
    // Going back to false cancels a pending minimum display, and the new one returns at once; a
    // `m_readyAt` already set stays.
    restartMinimumDisplay();
}

void SplashTimeline::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void SplashTimeline::tap()
{
    emit finishRequested();
}

void SplashTimeline::stop()
{
    // Set before the cancels, because waits resume inside them: a maximum wait that still saw
    // false here would mark the splash ready.
    m_stopped = true;
    m_maximumWaitToken.cancel();
    m_minimumDisplayToken.cancel();
    m_finishToken.cancel();
}

void SplashTimeline::onFrame()
{
    const double now = m_clock->now();
    // Must come before the values are computed: a restart in here can mark the splash ready, and
    // the next line reads `m_readyAt`.
    const double start = animationStart(now);
    m_frame = frameValues(now, start, m_readyAt, m_reduceMotion);
    emit frameChanged();
}

double SplashTimeline::animationStart(double now)
{
    // Frames at 1.0 and 1.5 are 0.5 s apart, so the animation starts over at 1.5. Once ready, a
    // gap no longer matters and the fill does not jump back.
    const bool gap = !m_lastFrame || now - *m_lastFrame > kFrameGap;
    m_lastFrame = now;
    if (!m_start || (!m_readyAt && gap)) {
        setStart(now);
        return now;
    }
    return *m_start;
}

void SplashTimeline::setStart(double start)
{
    // Stored before the restarts, since both waits return at once without a start and the minimum
    // display measures from it.
    m_start = start;
    restartMaximumWait();
    restartMinimumDisplay();
}

void SplashTimeline::markReady()
{
    // Both waits can arrive here. The first one fixes the time and later calls do nothing, so the
    // finish is launched only once.
    if (m_readyAt)
        return;
    m_readyAt = m_clock->now();
    emit markedReadyChanged();
    restartFinish();
}

// Each restart cuts the running wait short first: it resumes inside `cancel()` and does what a
// cut-short wait of its kind does, then the new wait begins.
void SplashTimeline::restartMaximumWait()
{
    m_maximumWaitToken.cancel();
    // Checked after the cancel, so a stopped timeline still ends its old wait but begins no new
    // one.
    if (m_stopped)
        return;
    m_maximumWaitToken = CancelToken();
    detach(maximumWait(m_maximumWaitToken), "splash maximum wait");
}

void SplashTimeline::restartMinimumDisplay()
{
    m_minimumDisplayToken.cancel();
    if (m_stopped)
        return;
    m_minimumDisplayToken = CancelToken();
    detach(minimumDisplay(m_minimumDisplayToken), "splash minimum display");
}

void SplashTimeline::restartFinish()
{
    m_finishToken.cancel();
    if (m_stopped)
        return;
    m_finishToken = CancelToken();
    detach(finish(m_finishToken), "splash finish");
}

QCoro::Task<> SplashTimeline::maximumWait(CancelToken token)
{
    if (!m_start)
        co_return;
    // The timeline may be deleted during the sleep, so `self` has to be tested before any member
    // is touched.
    QPointer<SplashTimeline> self(this);
    co_await sleep(*m_clock, kMaximumWait, token);
    // Also when cut short by a restart: a restart before readiness marks ready at once.
    if (!self || m_stopped)
        co_return;
    markReady();
}

QCoro::Task<> SplashTimeline::minimumDisplay(CancelToken token)
{
    if (!m_ready || !m_start)
        co_return;
    // Ready 0.1 s after the start leaves 0.25 s to wait; ready after 0.5 s gives a negative wait,
    // so the sleep is skipped and the splash is marked at once.
    const double wait = kMinimumDisplay - (m_clock->now() - *m_start);
    QPointer<SplashTimeline> self(this);
    if (wait > 0)
        co_await sleep(*m_clock, wait, token);
    // Unlike the maximum wait, this one also gives up when cancelled, because a newer wait with
    // the current start and ready flag replaces it.
    if (!self || m_stopped || token.isCancelled())
        co_return;
    markReady();
}

QCoro::Task<> SplashTimeline::finish(CancelToken token)
{
    if (!m_readyAt)
        co_return;
    QPointer<SplashTimeline> self(this);
    // With `m_readyAt` at 0.5 the haptic plays at 0.8 and the finish is requested at 1.0.
    co_await sleep(*m_clock, kHapticAfterReady, token);
    if (!self || m_stopped)
        co_return;
    ++m_filled;
    KitFeedback::current().impact(ImpactStyle::Light);
    emit filledChanged();
    co_await sleep(*m_clock, kFinishAfterHaptic, token);
    if (!self || m_stopped || token.isCancelled())
        co_return;
    emit finishRequested();
}

SplashFrameValues SplashTimeline::frameValues(
    double now, double start, std::optional<double> readyAt, bool reduceMotion)
{
    SplashFrameValues v;
    // Clamped so that a clock reading before the start draws the first frame, not a negative time.
    const double t = std::max(finiteOrZero(now - start), 0.0);
    const double h = readyAt ? std::max(finiteOrZero(now - *readyAt), 0.0) : 0.0;
    v.elapsed = t;
    v.shine = readyAt ? clamp01((h - 0.3) / 0.18) : 0.0;
    double fade = 0.2;
    if (reduceMotion) {
        v.level = 1;
        v.waveAmplitude = 0;
        v.tilt = 0;
        v.reveal = smoothstep(clamp01(2 * t));
        v.markScale = 1;
        fade = 0.3;
    } else {
        double damping = 0, pop = 0;
        if (!readyAt) {
            v.level = rise(t - 0.06);
        } else {
            // Since t - h is the time from start to readiness, m0 is the level reached at that
            // moment, and the final fill continues from it without a jump. Ready after 0.5 s gives
            // m0 of about 0.76, which then climbs to 1 within 0.3 s.
            const double m0 = rise((t - h) - 0.06);
            v.level = m0 + smoothstep(clamp01(h / 0.3)) * (1 - m0);
            const double calm = 1 - clamp01(h / 0.45);
            // Leaves calm squared of the motion: halfway through, at h = 0.225, waves and tilt are
            // down to a quarter, and at 0.45 they are still.
            damping = 1 - calm * calm;
            // A single bump between 0.3 and 0.48 s after readiness, highest at 0.39, in the same
            // window in which the shine comes up.
            pop = 0.035 * std::sin(std::numbers::pi * clamp01((h - 0.3) / 0.18));
        }
        v.waveAmplitude = std::min(t / 0.35, 1.0) * (1 - damping);
        v.tilt = 0.05 * std::exp(-1.6 * t) * std::sin(7 * t) * (1 - damping);
        v.reveal = 1;
        // A back-eased grow from 0.86 to 1 over 0.4 s, overshooting to about 1.007.
        const double b = clamp01(t / 0.4) - 1;
        // The overshoot peaks about 0.25 s in; the pop is added on top, so it also shows when the
        // grow has ended.
        v.markScale = 0.86 + 0.14 * (1 + 2.2 * b * b * b + 1.2 * b * b) + pop;
    }
    v.tiltPivot = 40;
    v.opacity = clamp01(t / fade);
    return v;
}

} // namespace qvn

#include "moc_splashtimeline.cpp"
