// SPDX-License-Identifier: MIT
#include "venue/location/smoothedposition.h"

#include "platform/appstate/applicationstate.h"
#include "platform/frameticker/frameticker.h"

#include <algorithm>

namespace qvn {

// Turns own positions and camera bearings into frames for the `onFrame` callback. New values only
// set the targets of two springs; each tick advances both by the same time step and emits a frame,
// and the ticker is released once both have settled. `m_linked` records whether this object has
// started the ticker, which keeps starts and stops paired. Going to the background stops the
// ticker with the springs where they are, and the return to the foreground moves them to their
// targets.
SmoothedPosition::SmoothedPosition(FrameTicker &ticker, ApplicationState *appState, QObject *parent)
    : QObject(parent)
    , m_ticker(ticker)
{
    connect(&m_ticker, &FrameTicker::tick, this, &SmoothedPosition::onTick);
    if (appState) {
        m_inBackground = appState->isBackground();
        connect(appState, &ApplicationState::didEnterBackground, this, &SmoothedPosition::onBackground);
        connect(appState, &ApplicationState::willEnterForeground, this, &SmoothedPosition::onForeground);
    }
}

SmoothedPosition::~SmoothedPosition()
{
    stopLink();
}

bool SmoothedPosition::snapDecision() const
{
    return m_reduceMotion || m_inBackground || !isVisible();
}

bool SmoothedPosition::update(const NavMe &me)
{
    if (m_lastMe == me)
        return false;
    m_lastMe = me;
    const SmoothedFix fix(
        GuideCoord { me.coordinate.lon, me.coordinate.lat }, me.heading, me.accuracyM, me.levelId);
    // No frame is emitted from here: when the ticker is not started, the callback hears nothing
    // until a later tick or jump.
    if (!m_smoother.setTarget(fix, me.fixTime, snapDecision()))
        startLinkIfNeeded();
    return true;
}

void SmoothedPosition::setBearing(std::optional<double> bearing, bool snap)
{
    // Setting 90 again during a turn to 90 leaves the spring running, while 90 with `snap` ends
    // the turn at once.
    if (bearing == m_bearing.target && !snap)
        return;
    m_bearing.setTarget(bearing, snap || snapDecision());
    if (!m_bearing.isSettled())
        startLinkIfNeeded();
}

void SmoothedPosition::reset()
{
    stopLink();
    m_smoother.reset();
    m_bearing = AngleSpring(omega);
    m_lastMe.reset();
}

void SmoothedPosition::startLinkIfNeeded()
{
    if (m_linked || (m_smoother.isSettled() && m_bearing.isSettled()) || m_inBackground)
        return;
    m_linked = true;
    // Forgets the previous animation's time; otherwise the idle gap would count as elapsed time
    // and the first step would be too long.
    m_lastTimestamp.reset();
    m_ticker.start();
}

void SmoothedPosition::stopLink()
{
    if (m_linked)
        m_ticker.stop();
    m_linked = false;
    m_lastTimestamp.reset();
}

void SmoothedPosition::onTick(double timestamp, double targetTimestamp)
{
    // The tick connection lasts as long as this object, so ticks that arrive while it is not
    // linked must be ignored.
    if (!m_linked)
        return;
    // `setReduceMotion` only stores its flag and visibility is only polled, so a running animation
    // notices either change here.
    if (m_reduceMotion || !isVisible()) {
        snapToTarget();
        return;
    }
    // A first tick at 10.000 aimed at 10.016 steps 0.016 s, and a next one aimed at 10.033 steps
    // 0.017 s. A gap of 2 s is cut to 0.25 s, and a time that runs backwards gives 0.
    const double dt = std::clamp(targetTimestamp - m_lastTimestamp.value_or(timestamp), 0.0, maxStepS);
    m_lastTimestamp = targetTimestamp;
    m_smoother.step(dt);
    m_bearing.step(dt);
    emitFrame();
    // Checked after the frame has gone out, so the settled position is delivered, and a new target
    // set within the callback keeps the ticker running.
    if (m_smoother.isSettled() && m_bearing.isSettled())
        stopLink();
}

void SmoothedPosition::snapToTarget()
{
    stopLink();
    m_smoother.snapToTarget();
    m_bearing.snap();
    emitFrame();
}

void SmoothedPosition::emitFrame()
{
    const auto &display = m_smoother.display();
    // Without a displayed position there is no frame, so a bearing alone emits nothing.
    if (!display || !onFrame)
        return;
    onFrame(Frame { NavLonLat { display->coord.lon, display->coord.lat }, display->heading,
        display->accuracyM, m_bearing.value });
}

void SmoothedPosition::onBackground()
{
    m_inBackground = true;
    stopLink();
}

void SmoothedPosition::onForeground()
{
    m_inBackground = false;
    snapToTarget();
}

} // namespace qvn

#include "moc_smoothedposition.cpp"
