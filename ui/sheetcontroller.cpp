// SPDX-License-Identifier: MIT
#include "ui/sheetcontroller.h"

#include "ui/animationticker.h"
#include "ui/appmotion.h"
#include "ui/detentlanding.h"
#include "ui/logging.h"
#include "ui/sheetmath.h"

#include <cmath>

namespace qvn {

namespace {

// The bump: a 16 px dip with a 0.08 s ease-out, held 80 ms, then a spring back that starts
// at 700 px/s upwards.
constexpr double kBumpDip = -16;
// playBump() schedules the return after the same 0.08 s, so it starts as the ease-out ends; change
// both together.
constexpr double kBumpDown = 0.08;
// Expressed in travels per second: the return covers 16 px, so 43.75 of them per second make 700
// px/s.
constexpr double kBumpReturnVelocity = 700.0 / 16.0;
// Drag samples older than this say nothing about the fling.
constexpr double kVelocityWindow = 0.1;

} // namespace

SheetController::SheetController(QObject *parent)
    : QObject(parent)
    , m_landing(new DetentLanding(this))
    , m_ticker(new AnimationTicker([this](double now) { frame(now); }, this))
{
    // Starts m_displayed at the resting height, so the first updateDisplayed() does not report a
    // change that never happened.
    m_displayed = targetHeight();
}

SheetController::~SheetController() = default;

// Common path for changes to detent, heights, header, drag and bump. The state takes its new value
// at once, and the difference is added back as an offset that decays to 0. Going from a height of
// 60 to 300 records -240, so the sheet still shows 60 at first and then grows to 300. Without a
// curve the jump shows immediately, while offsets already running keep decaying on top of it.
template <typename F> void SheetController::transaction(const std::optional<MotionCurve> &curve, F change)
{
    const double before = targetHeight();
    change();
    const double after = targetHeight();
    if (curve && before != after) {
        m_animation.jump(before - after, *curve, m_ticker->now());
        m_ticker->ensureRunning();
    }
    emit geometryChanged();
    updateDisplayed();
}

void SheetController::updateDisplayed()
{
    const double shown = targetHeight() + m_animation.offset(m_ticker->now());
    if (shown != m_displayed) {
        m_displayed = shown;
        emit displayedHeightChanged();
    }
    // animating() is computed rather than stored, so the last reported value is kept to emit the
    // signal just on a change.
    const bool now = animating();
    if (now != m_wasAnimating) {
        m_wasAnimating = now;
        emit animatingChanged();
    }
}

void SheetController::frame(double now)
{
    // Run what is due, in the order it was scheduled; actions may schedule more.
    for (;;) {
        // The search restarts after each action, since an action may append to m_pending and
        // invalidate iterators. The entry is moved out and erased before it runs, so it cannot run
        // twice.
        auto it = std::find_if(
            m_pending.begin(), m_pending.end(), [now](const Pending &p) { return p.due <= now; });
        if (it == m_pending.end())
            break;
        auto action = std::move(it->action);
        m_pending.erase(it);
        action();
    }
    m_animation.prune(now);
    updateDisplayed();
    // Pending actions keep the ticker alive too; halting with one queued would leave it waiting
    // for a frame that does not come.
    if (!m_animation.isRunning() && m_pending.isEmpty())
        m_ticker->halt();
}

// Due times use the ticker's clock, so under a manual clock actions wait for advance() like the
// animation does.
void SheetController::schedule(double delay, std::function<void()> action)
{
    m_pending.append({ m_ticker->now() + delay, std::move(action) });
    m_ticker->ensureRunning();
}

bool SheetController::animating() const
{
    return m_animation.isRunning();
}

void SheetController::setDetentRaw(int detent)
{
    const auto d = panelDetentFromRaw(detent);
    if (!d) {
        qCWarning(lcUi) << "SheetController: no detent with raw value" << detent;
        return;
    }
    setDetentValue(*d);
}

void SheetController::setDetentValue(PanelDetent detent)
{
    if (detent == m_detent)
        return;
    // The signal follows the transaction, so a handler of detentChanged already reads the new
    // target and displayed heights.
    transaction(std::nullopt, [&] { m_detent = detent; });
    emit detentChanged();
}

void SheetController::setHeights(const DetentHeights &heights)
{
    if (heights == m_heights)
        return;
    transaction(std::nullopt, [&] { m_heights = heights; });
    emit heightsChanged();
}

void SheetController::setCollapsedHeight(double h)
{
    // Edits a copy and passes it to setHeights(), which compares all the heights and makes one
    // jump. A NaN or infinite value becomes 0 so that it cannot spread into the height sums.
    DetentHeights next = m_heights;
    next.collapsed = std::isfinite(h) ? h : 0;
    setHeights(next);
}

void SheetController::setHalfHeight(double h)
{
    DetentHeights next = m_heights;
    next.half = std::isfinite(h) ? h : 0;
    setHeights(next);
}

void SheetController::setFullHeight(double h)
{
    DetentHeights next = m_heights;
    next.full = std::isfinite(h) ? h : 0;
    setHeights(next);
}

void SheetController::reportHeaderHeight(double height)
{
    if (!SheetMath::headerHeightChanged(m_headerHeight, height))
        return;
    transaction(std::nullopt, [&] { m_headerHeight = height; });
    emit headerHeightChanged();
}

void SheetController::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
    emit dragChanged(); // the grabber stops stretching
}

void SheetController::setLandsOnlyOnChange(bool on)
{
    if (on == m_landsOnlyOnChange)
        return;
    m_landsOnlyOnChange = on;
    emit landsOnlyOnChangeChanged();
}

double SheetController::collapsedBase() const
{
    return SheetMath::collapsedBase(m_heights, m_headerHeight);
}

double SheetController::targetHeight() const
{
    return SheetMath::displayedHeight(m_detent, m_heights, m_headerHeight, m_drag, m_bump);
}

double SheetController::contentOpacity() const
{
    // Based on the displayed height, not the target, so the content fades along with the moving
    // sheet.
    return SheetMath::contentOpacity(m_displayed, collapsedBase());
}

double SheetController::grabberWidth() const
{
    return SheetMath::grabberSize(m_drag, m_reduceMotion).width();
}

double SheetController::grabberHeight() const
{
    return SheetMath::grabberSize(m_drag, m_reduceMotion).height();
}

// Changes the value and its signal but not the geometry; callers wrap it in transaction() so that
// the height follows.
void SheetController::setDrag(double drag)
{
    if (!std::isfinite(drag))
        drag = 0;
    if (drag == m_drag)
        return;
    m_drag = drag;
    emit dragChanged();
}

void SheetController::setBump(double bump)
{
    if (bump == m_bump)
        return;
    m_bump = bump;
    emit bumpChanged();
}

void SheetController::setGoingUp(bool up)
{
    if (up == m_goingUp)
        return;
    m_goingUp = up;
    emit goingUpChanged();
}

void SheetController::beginDrag()
{
    m_samples.clear();
    if (!m_dragging) {
        m_dragging = true;
        emit draggingChanged();
    }
}

void SheetController::updateDrag(double translationY)
{
    if (!std::isfinite(translationY))
        return;
    if (!m_dragging)
        beginDrag();
    m_samples.append({ m_ticker->now(), translationY });
    // Bounds the list during a long drag; sampledVelocity() looks at the last 100 ms only.
    if (m_samples.size() > 32)
        m_samples.removeFirst();
    // The sheet trails the finger by a short spring, or follows it exactly under Reduce Motion.
    const std::optional<MotionCurve> curve
        = m_reduceMotion ? std::nullopt : std::optional<MotionCurve>(AppMotion::drag());
    transaction(curve, [&] { setDrag(translationY); });
}

// Slope between the newest sample and the oldest one within 100 ms of it. For samples (0 s, 0 px),
// (0.05 s, 20 px) and (0.12 s, 62 px) the first is 0.12 s old and left out, giving 42 px / 0.07 s
// = 600 px/s.
double SheetController::sampledVelocity() const
{
    if (m_samples.size() < 2)
        return 0;
    const Sample &last = m_samples.last();
    if (m_ticker->now() - last.time > kVelocityWindow)
        return 0; // the finger rested before letting go
    const Sample *first = &last;
    for (qsizetype i = m_samples.size() - 1; i >= 0; --i) {
        if (last.time - m_samples[i].time > kVelocityWindow)
            break;
        first = &m_samples[i];
    }
    const double dt = last.time - first->time;
    // Happens when a single sample lies in the window or the clock stood still between samples; it
    // also avoids a division by zero.
    if (dt <= 0)
        return 0;
    return (last.translation - first->translation) / dt;
}

void SheetController::endDrag(double translationY, double velocityY)
{
    if (!std::isfinite(translationY))
        translationY = m_drag;
    // A finger that rested before letting go flings nothing, whatever the pointer reported.
    const bool rested = !m_samples.isEmpty() && m_ticker->now() - m_samples.last().time > kVelocityWindow;
    const double velocity = rested ? 0.0 : std::isfinite(velocityY) ? velocityY : sampledVelocity();
    // Decided from the detent and direction before the release, so it must run ahead of the state
    // changes below.
    const auto r = SheetMath::release(m_detent, m_goingUp, m_heights, m_headerHeight, translationY, velocity);
    m_samples.clear();
    if (m_dragging) {
        m_dragging = false;
        emit draggingChanged();
    }
    // Puts the sheet at the final finger position without animation, so the jump that setDetent()
    // records starts from where the finger let go.
    transaction(std::nullopt, [&] { setDrag(translationY); });
    // A release back to the same detent keeps the direction the next tap will cycle in.
    if (r.target != m_detent)
        setGoingUp(r.goingUp);
    setDetent(r.target, AppMotion::release(m_reduceMotion, r.velocity, r.distance));
}

void SheetController::cycleDetent()
{
    const auto c = SheetMath::cycle(m_detent, m_goingUp);
    setGoingUp(c.goingUp);
    setDetent(c.target);
}

void SheetController::adjust(bool increment)
{
    setDetent(SheetMath::adjust(m_detent, increment));
}

void SheetController::moveTo(int detent)
{
    const auto d = panelDetentFromRaw(detent);
    if (!d) {
        qCWarning(lcUi) << "SheetController: no detent with raw value" << detent;
        return;
    }
    setDetent(*d);
}

void SheetController::setDetent(PanelDetent detent, std::optional<MotionCurve> curve)
{
    if (!curve)
        curve = m_reduceMotion ? AppMotion::reduced() : AppMotion::settle();
    const PanelDetent previous = m_detent;
    // Detent and drag change in one transaction, so a single jump leads from the dragged position
    // to the new rest. It runs for an unchanged detent as well, which is how a short drag springs
    // back.
    transaction(curve, [&] {
        m_detent = detent;
        setDrag(0);
    });
    if (previous != detent)
        emit detentChanged();
    land(detent, previous);
}

void SheetController::land(PanelDetent detent, PanelDetent previous)
{
    if (m_landsOnlyOnChange && detent == previous)
        return;
    m_landing->land(detent);
}

// A second call during the dip adds no jump because m_bump is already -16. The first return sets
// it to 0, and the second return then finds nothing to change.
void SheetController::playBump()
{
    if (m_reduceMotion || m_drag != 0)
        return;
    transaction(MotionCurve::timed(MotionCurve::Kind::EaseOut, kBumpDown), [&] { setBump(kBumpDip); });
    // The return runs whatever happens in between, as the dip must never stick.
    schedule(0.08, [this] {
        transaction(MotionCurve::spring(Spring(
                        1, AppMotion::kReleaseStiffness, AppMotion::kReleaseDamping, kBumpReturnVelocity)),
            [&] { setBump(0); });
    });
}

bool SheetController::manualClock() const
{
    return m_ticker->isManual();
}

void SheetController::setManualClock(bool manual)
{
    if (manual == m_ticker->isManual())
        return;
    m_ticker->setManual(manual);
    // Returning to the real clock with offsets or actions left needs a restart, or they would stay
    // frozen until some later change.
    if (!manual && (m_animation.isRunning() || !m_pending.isEmpty()))
        m_ticker->ensureRunning();
    emit manualClockChanged();
}

void SheetController::advance(double seconds)
{
    m_ticker->advance(seconds);
}

} // namespace qvn

#include "moc_sheetcontroller.cpp"
