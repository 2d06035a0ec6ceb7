// SPDX-License-Identifier: MIT
#include "map/followcamera.h"

#include "map/lonlatunits.h"
#include "map/mapscene.h"
#include "platform/clock/clock.h"
#include "venue/location/smoothedposition.h"

#include <cmath>
#include <numbers>

namespace qvn {
namespace {

using geo::kRadiansPerDegree;
using mapunits::isFiniteLonLat;
using mapunits::kMetresPerDegreeLat;
using mapunits::kMetresPerDegreeLon;

} // namespace

// Scales the longitude difference by the cosine of the mean latitude, because a degree of
// longitude shrinks towards the poles; this holds for the short distances between two steps.
double FollowCamera::metresBetween(NavLonLat a, NavLonLat b)
{
    const double meanLat = (a.lat + b.lat) / 2 * kRadiansPerDegree;
    const double x = (b.lon - a.lon) * std::cos(meanLat) * kMetresPerDegreeLon;
    const double y = (b.lat - a.lat) * kMetresPerDegreeLat;
    return std::hypot(x, y);
}

FollowCamera::FollowCamera(
    BackEnd &backEnd, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QObject *owner)
    : m_backEnd(backEnd)
    , m_clock(clock)
    , m_smoothed(new SmoothedPosition(ticker, appState, owner))
{
    // The smoothing goes with this (see the destructor), so its callbacks may hold `this`.
    m_smoothed->onFrame = [this](const SmoothedPosition::Frame &frame) {
        // Stored before applyFrame, because step() turns the camera to this value. The false marks
        // a plain frame, yet step() still carries out a recentre that was left pending.
        m_followBearing = frame.bearing;
        applyFrame({ frame.coordinate, frame.heading, frame.bearing }, false);
    };
    m_smoothed->isVisible = [this] { return m_backEnd.followMapInWindow(); };
}

FollowCamera::~FollowCamera()
{
    // Not left to the owner's children's deletion, which comes after this is gone.
    delete m_smoothed;
}

void FollowCamera::update(const MapScene &scene)
{
    if (!m_backEnd.followHasMap())
        return;
    const bool guiding = scene.guiding();
    // Fires once, on the update where guiding goes from true to false.
    if (m_wasGuiding && !guiding)
        m_backEnd.followGuidanceEnded();
    m_wasGuiding = guiding;
    const std::optional<NavFollow> &follow = scene.follow();
    // A new list of points to keep in view asks for a new zoom, which only a recentre sets.
    if (follow
        && (!m_lastRecenter || *m_lastRecenter != follow->recenterId
            || (!follow->keepInView.isEmpty() && m_lastKeepInView != follow->keepInView))) {
        m_lastRecenter = follow->recenterId;
        // An empty list alone asks for no recentre and is not stored unless the id changes, so the
        // same points coming back under that id ask for none either.
        m_lastKeepInView = follow->keepInView;
        m_pendingRecenter = true;
    }
    // Without a last step, the first step of a later follow cannot be skipped as too small a move.
    if (!follow)
        m_lastStep.reset();
    m_follow = follow;
    std::optional<double> bearing;
    if (m_follow && std::isfinite(m_follow->bearing))
        bearing = m_follow->bearing;
    m_smoothed->setBearing(bearing, m_pendingRecenter);

    const std::optional<NavMe> &me = scene.me();
    if (me && !isFiniteLonLat(me->coordinate))
        m_backEnd.warnOnce(kBadPosition, "an own position that is not finite was not drawn");
    if (!me || !isFiniteLonLat(me->coordinate)) {
        // A pending recentre stays set through this return, so it is carried out once a usable
        // position arrives.
        m_smoothed->reset();
        m_backEnd.followHideMe();
        return;
    }
    m_smoothed->update(*me);
    if (const auto &display = m_smoothed->smoother().display()) {
        applyFrameWithRecenter({ NavLonLat { display->coord.lon, display->coord.lat }, display->heading,
                                   m_smoothed->bearing().value },
            m_pendingRecenter);
        m_backEnd.followMeStale(me->stale);
    }
}

void FollowCamera::endByGesture()
{
    m_lastStep.reset();
    m_follow.reset();
    m_smoothed->setBearing(std::nullopt, false);
}

void FollowCamera::applyFrameWithRecenter(const Frame &frame, bool recenter)
{
    m_followBearing = frame.bearing;
    // Set before the frame is applied: a recentre at 10.0 s holds plain steps until 10.5 s. While
    // a recentre stays pending, each update that applies a frame starts the hold anew.
    if (recenter && m_follow)
        m_cameraHoldUntil = m_clock.now() + kHoldSeconds;
    applyFrame(frame, recenter);
}

void FollowCamera::applyFrame(const Frame &frame, bool recenter)
{
    if (!m_backEnd.followHasMap())
        return;
    // The own position is shown even with no follow or during the hold; only the camera waits.
    m_backEnd.followShowMe(frame.coordinate, frame.heading);
    if (!m_follow)
        return;
    if (recenter)
        step(frame.coordinate, true);
    else if (m_clock.now() >= m_cameraHoldUntil && !m_backEnd.followMapAnimating())
        step(frame.coordinate, false);
}

void FollowCamera::step(NavLonLat at, bool animated)
{
    if (!m_follow)
        return;
    const double bearing = m_followBearing.value_or(m_follow->bearing);
    if (!isFiniteLonLat(at) || !std::isfinite(bearing)) {
        m_backEnd.warnOnce(kBadCamera, "a follow camera with a value that is not finite was skipped");
        return;
    }
    // A pending recentre skips this test, as it has to set the zoom even when nothing moved.
    if (!m_pendingRecenter && m_lastStep) {
        const double moved = metresBetween(m_lastStep->first, at);
        // Takes the shorter way round: from 359.98 to 0.01 degrees the difference is -359.97,
        // which becomes 0.03 and counts as no turn.
        const double turned = std::remainder(bearing - m_lastStep->second, 360.0);
        if (moved < kSkipMetres && std::abs(turned) < kSkipDegrees)
            return;
    }
    // Has to come before the pending flag is cleared and the step recorded, or the recentre would
    // be lost.
    if (!m_backEnd.followMapLaidOut())
        return; // a pending recentre waits for the first laid-out frame
    const bool recenter = m_pendingRecenter;
    m_pendingRecenter = false;
    // Recorded only when the camera is moved, so slow drift adds up: 3 mm is skipped, but 6 mm
    // from the same recorded point is not.
    m_lastStep = std::make_pair(at, bearing);
    m_backEnd.followMoveCamera(at, bearing, *m_follow, recenter, animated);
}

} // namespace qvn
