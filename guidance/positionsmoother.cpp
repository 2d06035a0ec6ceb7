// SPDX-License-Identifier: MIT
#include "guidance/positionsmoother.h"

#include "guidance/circularema.h"
#include "guidance/criticalspring.h"

#include <cmath>

namespace qvn {

// Moves a displayed fix toward the latest target fix, one spring step at a time. setTarget stores
// the target and either copies it to the display or leaves the gap for later step calls to close.
// Position, accuracy and heading run on separate springs that share one omega, and their
// velocities survive a new target, so the dot changes course without a jerk. Once every part is
// close and slow, step copies the target and motion ends.
PositionSmoother::PositionSmoother(double omega)
    : m_omega(omega)
    , m_heading(omega)
{
}

// The heading spring holds its own copy of omega, so both must change together. Velocities are
// kept, which lets a running animation continue.
void PositionSmoother::setOmega(double omega)
{
    m_omega = omega;
    m_heading.omega = omega;
}

double PositionSmoother::metersPerDegLon(double lat)
{
    return geo::MetresPerDegree::longitude(lat);
}

double PositionSmoother::distance(GuideCoord a, GuideCoord b)
{
    const double dx = geo::MetresPerDegree::east(a.lon - b.lon, (a.lat + b.lat) / 2);
    const double dy = geo::kMeanScale.north(a.lat - b.lat);
    return std::sqrt(dx * dx + dy * dy);
}

std::optional<PositionSmoother::SnapReason> PositionSmoother::snapReason(
    const SmoothedFix &fix, double t, bool snap) const
{
    // The order decides which reason is reported when several hold. The test for a missing display
    // must also come before the lines that read it.
    if (snap)
        return SnapReason::Forced;
    if (!m_display)
        return SnapReason::FirstFix;
    if (m_display->levelId != fix.levelId)
        return SnapReason::FloorChange;
    // Measured from the displayed position, not the previous target, since that is the gap the
    // user would see animated.
    if (distance(m_display->coord, fix.coord) > snapDistanceM)
        return SnapReason::Jump;
    if (m_lastTargetTime && t - *m_lastTargetTime > staleAfter)
        return SnapReason::Stale;
    return std::nullopt;
}

std::optional<PositionSmoother::SnapReason> PositionSmoother::setTarget(SmoothedFix fix, double t, bool snap)
{
    // A broken fix would leave the dot (and the display link) chasing not-a-number forever.
    if (!std::isfinite(fix.coord.lon) || !std::isfinite(fix.coord.lat) || !std::isfinite(fix.accuracyM))
        return std::nullopt;
    if (fix.heading && !std::isfinite(*fix.heading))
        fix.heading.reset();

    // Must run before anything is stored, because it compares the fix with the old display and the
    // old target time.
    const std::optional<SnapReason> reason = snapReason(fix, t, snap);
    m_target = fix;
    if (!fix.heading)
        m_heading.setTarget(std::nullopt);
    else
        m_heading.setTarget(*fix.heading, reason.has_value());

    if (reason) {
        m_display = fix;
        m_velocity = {};
        m_accuracyVelocity = 0;
    } else {
        m_display->levelId = fix.levelId;
        m_display->heading = m_heading.value;
    }
    // A stored not-a-number time would make every later staleness comparison false.
    if (std::isfinite(t))
        m_lastTargetTime = t;
    return reason;
}

void PositionSmoother::step(double dt)
{
    // Written as a negation so that a dt that is not a number is rejected along with zero and
    // negative ones.
    if (!(dt > 0) || !m_display || !m_target)
        return;
    if (std::isinf(dt)) {
        snapToTarget();
        return;
    }
    // The springs work on the offset from the target in metres, with rest at 0. Converting back
    // must use the same scale, or the dot would drift.
    const double mx = metersPerDegLon(m_target->coord.lat);
    const double my = metersPerDegLat;

    const auto east = CriticalSpring::step(
        (m_display->coord.lon - m_target->coord.lon) * mx, m_velocity.east, 0.0, m_omega, dt);
    m_display->coord.lon = m_target->coord.lon + east.x / mx;
    m_velocity.east = east.v;

    const auto north = CriticalSpring::step(
        (m_display->coord.lat - m_target->coord.lat) * my, m_velocity.north, 0.0, m_omega, dt);
    m_display->coord.lat = m_target->coord.lat + north.x / my;
    m_velocity.north = north.v;

    const auto accuracy
        = CriticalSpring::step(m_display->accuracyM, m_accuracyVelocity, m_target->accuracyM, m_omega, dt);
    m_display->accuracyM = accuracy.x;
    m_accuracyVelocity = accuracy.v;

    m_heading.step(dt);
    m_display->heading = m_heading.value;
    m_display->levelId = m_target->levelId;
    if (isSettled())
        settle();
}

void PositionSmoother::settle()
{
    m_display = m_target;
    m_velocity = {};
    m_heading.snap();
    m_accuracyVelocity = 0;
}

// Speed counts as well as distance, since a spring can pass close to its target while still
// moving. With no display or target there is nothing to animate.
bool PositionSmoother::isSettled() const
{
    if (!m_display || !m_target)
        return true;
    return distance(m_display->coord, m_target->coord) < settleDistanceM
        && std::hypot(m_velocity.east, m_velocity.north) < settleSpeed
        && std::abs(m_display->accuracyM - m_target->accuracyM) < settleAccuracyM
        && std::abs(m_accuracyVelocity) < settleAccuracyM && m_heading.isSettled();
}

void PositionSmoother::snapToTarget()
{
    m_display = m_target;
    m_velocity = {};
    m_accuracyVelocity = 0;
    m_heading.snap();
}

// Keeps omega but forgets the last fix time, so the next valid fix is shown at once.
void PositionSmoother::reset()
{
    m_display.reset();
    m_target.reset();
    m_velocity = {};
    m_accuracyVelocity = 0;
    m_heading = AngleSpring(m_omega);
    m_lastTargetTime.reset();
}

} // namespace qvn
