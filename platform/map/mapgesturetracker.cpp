// SPDX-License-Identifier: MIT
#include "platform/map/mapgesturetracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace qvn::map {

namespace {

// Distances are in view points. A press has to travel farther than its slop before it drags; at
// exactly 8 points a touch still counts as a tap.
constexpr double touchSlop = 8.0;
constexpr double mouseSlop = 4.0;
// Fingers that start 100 points apart begin a pinch beyond 108 or below 92.
constexpr double pinchThreshold = 0.08; // relative change of the finger distance
constexpr double rotateThreshold = 8.0; // degrees
constexpr double tiltThreshold = 8.0; // points both fingers moved up or down
// Also the longest gap between two wheel steps that still belong to one burst.
constexpr double doubleTapTime = MapGestureTracker::doubleTapSeconds;
constexpr double doubleTapDistance = 24.0;
constexpr double flingMinimum = 100.0; // points per second
constexpr double flingStale = 0.08; // a finger resting this long before letting go does not fling
// The whole range of 60 degrees takes a drag of 240 points.
constexpr double tiltPerPoint = 0.25; // degrees of pitch per point of drag
constexpr double turnPerPoint = 0.3; // degrees of bearing per point of Ctrl-drag
constexpr double keyPan = 80.0; // points per arrow press

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// Direction from `a` to `b` in degrees. With y pointing down, the angle grows clockwise on the
// screen.
double angleOf(QPointF a, QPointF b)
{
    return std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / std::numbers::pi;
}

// The short way round, within -180 to 180, so crossing the seam of atan2 gives no jump: from 170
// to -170 is 20, not -340.
double turned(double from, double to)
{
    return std::remainder(to - from, 360.0);
}

/// The camera moved by a drag from `from` to `to`: the ground under `from` follows the pointer.
MapCamera dragged(const MapCamera &camera, QPointF from, QPointF to)
{
    // Above the horizon of a pitched view there is no ground to hold on to, and the camera stays
    // as it is.
    const std::optional<MapCoordinate> anchor = camera.coordinateForPoint(from);
    return anchor ? camera.movedSoThat(*anchor, to) : camera;
}

MapCamera zoomedAbout(const MapCamera &camera, QPointF point, double delta)
{
    // The anchor is read from the old camera, before the zoom changes; moving the zoomed camera
    // back onto it keeps that ground under the pointer.
    const std::optional<MapCoordinate> anchor = camera.coordinateForPoint(point);
    MapCamera zoomed = camera;
    zoomed.zoom = std::clamp(camera.zoom + delta, MapCamera::minZoom, MapCamera::maxZoom);
    return anchor ? zoomed.movedSoThat(*anchor, point) : zoomed;
}

} // namespace

// The first kind recognised wins: later calls do nothing until finish() clears `m_gesture`, so
// `began` is emitted once however the fingers go on.
void MapGestureTracker::beginGesture(MapGesture gesture)
{
    if (m_gesture)
        return;
    m_gesture = gesture;
    emit began(gesture);
}

// Leaves the tap memory and `m_start` alone, because a double tap spans two touches.
void MapGestureTracker::finish()
{
    m_state = State::Idle;
    m_gesture.reset();
    m_velocity = {};
    m_touchCount = 0;
}

void MapGestureTracker::panTo(QPointF position, double time, const MapCamera &camera)
{
    // Events with equal or backward times still move the map but leave the velocity alone, which
    // also avoids a division by zero. Otherwise the newest sample weighs most: 100 followed by 200
    // points per second gives 180.
    const double dt = time - m_lastTime;
    if (dt > 0) {
        const QPointF v = (position - m_last) / dt;
        // After a rest the old speed says nothing about the new movement.
        m_velocity = dt > flingStale ? v : m_velocity * 0.2 + v * 0.8;
    }
    // Each step covers only the way from `m_last`, so `camera` has to contain the steps emitted
    // before.
    emit moved(dragged(camera, m_last, position));
    m_last = position;
    m_lastTime = time;
}

void MapGestureTracker::touchUpdate(const QList<TouchPoint> &input, double time, const MapCamera &camera)
{
    QList<TouchPoint> points = input;
    // Ordering by id keeps `a` and `b` the same fingers from one update to the next; swapped, they
    // would seem to have turned by 180 degrees.
    std::sort(
        points.begin(), points.end(), [](const TouchPoint &a, const TouchPoint &b) { return a.id < b.id; });
    if (points.isEmpty()) {
        endTouches(time, camera);
        return;
    }
    const int count = int(points.size());
    if (count == 1) {
        const QPointF p = points.front().position;
        if (m_state == State::Idle || m_touchCount != 1) {
            // A first finger, or one finger left of two: the gesture goes on as a pan from here.
            if (m_state == State::Idle || !m_gesture) {
                m_state = State::Pending;
                m_start = p;
            } else {
                m_state = State::Panning;
            }
            // Starting again from the remaining finger keeps the map from jumping from the middle
            // of two fingers to this one.
            m_last = p;
            m_lastTime = time;
            m_velocity = {};
        } else if (m_state == State::Pending) {
            if (length(p - m_start) > touchSlop) {
                m_state = State::Panning;
                beginGesture(MapGesture::Pan);
                // `m_last` is still the point of touch, so the first step also makes up the
                // distance spent in the slop.
                panTo(p, time, camera);
            }
        } else if (m_state == State::Panning) {
            panTo(p, time, camera);
        }
        m_touchCount = 1;
        return;
    }
    // With three or more fingers the two lowest ids steer and the others are ignored.
    const TouchPoint &a = points[0];
    const TouchPoint &b = points[1];
    if (m_touchCount != 2
        || (m_state != State::PendingTwo && m_state != State::TwoFinger && m_state != State::Tilting)) {
        // A second finger joining a running pan steers at once, without thresholds; two fingers
        // with no gesture yet must first show what they mean.
        m_state = m_gesture ? State::TwoFinger : State::PendingTwo;
        m_startA = m_lastA = a.position;
        m_startB = m_lastB = b.position;
        m_touchCount = 2;
        return;
    }
    m_touchCount = 2;
    twoFingers(a, b, camera);
    m_lastTime = time;
}

void MapGestureTracker::twoFingers(const TouchPoint &a, const TouchPoint &b, const MapCamera &camera)
{
    const QPointF pa = a.position;
    const QPointF pb = b.position;
    if (m_state == State::PendingTwo) {
        // Changes are measured from where the fingers started, not from the last update, so a slow
        // movement still adds up to a threshold. The order of the tests decides when several are
        // met: pinch, rotate, tilt, then pan.
        const double d0 = length(m_startB - m_startA);
        const double d = length(pb - pa);
        const double rotation = turned(angleOf(m_startA, m_startB), angleOf(pa, pb));
        const QPointF moveA = pa - m_startA;
        const QPointF moveB = pb - m_startB;
        const QPointF middleMove = (moveA + moveB) / 2.0;
        // Tilting needs fingers more beside than above each other. Both moving 10 points down and
        // 3 across tilts, as 3 is under half of 10; with 6 across it is a pan.
        const bool sideBySide = std::abs(m_startB.y() - m_startA.y()) < std::abs(m_startB.x() - m_startA.x());
        if (d0 > 0 && std::abs(d / d0 - 1.0) > pinchThreshold) {
            m_state = State::TwoFinger;
            beginGesture(MapGesture::Pinch);
        } else if (std::abs(rotation) > rotateThreshold) {
            m_state = State::TwoFinger;
            beginGesture(MapGesture::Rotate);
        } else if (sideBySide && std::abs(moveA.y()) > tiltThreshold && std::abs(moveB.y()) > tiltThreshold
            && (moveA.y() > 0) == (moveB.y() > 0)
            && std::abs(middleMove.x()) < std::abs(middleMove.y()) / 2) {
            m_state = State::Tilting;
            beginGesture(MapGesture::Tilt);
        } else if (length(middleMove) > touchSlop) {
            m_state = State::TwoFinger;
            beginGesture(MapGesture::Pan);
        } else {
            // `m_lastA` and `m_lastB` stay at the start, so the first step applies everything
            // moved so far.
            return;
        }
    }
    if (m_state == State::Tilting) {
        // Dragging up gives a negative `dy` and raises the pitch: 40 points up adds 10 degrees.
        const double dy = ((pa + pb) / 2.0 - (m_lastA + m_lastB) / 2.0).y();
        MapCamera tilted = camera;
        tilted.pitch = std::clamp(camera.pitch - dy * tiltPerPoint, 0.0, MapCamera::maxPitch);
        emit moved(tilted);
    } else {
        // Pan, zoom and turn are applied together here, whichever of them was reported. Doubling
        // the finger distance adds one zoom level.
        const QPointF from = (m_lastA + m_lastB) / 2.0;
        const QPointF to = (pa + pb) / 2.0;
        const double dLast = length(m_lastB - m_lastA);
        const double d = length(pb - pa);
        const std::optional<MapCoordinate> anchor = camera.coordinateForPoint(from);
        MapCamera next = camera;
        if (dLast > 0 && d > 0)
            next.zoom
                = std::clamp(camera.zoom + std::log2(d / dLast), MapCamera::minZoom, MapCamera::maxZoom);
        // The map turns with the fingers: turning them clockwise turns north clockwise, so the
        // direction at the top of the view moves anticlockwise.
        next.bearing = camera.bearing - turned(angleOf(m_lastA, m_lastB), angleOf(pa, pb));
        // Zoom and bearing must be final before the move, which finds the centre that puts the
        // anchor under the fingers for exactly those values.
        next = next.normalized();
        if (anchor)
            next = next.movedSoThat(*anchor, to);
        emit moved(next);
    }
    m_lastA = pa;
    m_lastB = pb;
}

void MapGestureTracker::endTouches(double time, const MapCamera &camera)
{
    // Copied first, because finish() clears them. Only a one-pointer pan that was still moving
    // flings; other gestures end with zero velocity.
    const State state = m_state;
    const std::optional<MapGesture> gesture = m_gesture;
    QPointF velocity;
    if (state == State::Panning && time - m_lastTime < flingStale && length(m_velocity) >= flingMinimum)
        velocity = m_velocity;
    const QPointF tapPosition = m_start;
    finish();
    if (state == State::Pending) {
        // The tap counts where the pointer went down, not where it was lifted.
        tapAt(tapPosition, time, camera);
        return;
    }
    if (gesture)
        emit ended(*gesture, velocity);
}

void MapGestureTracker::touchCancel()
{
    const std::optional<MapGesture> gesture = m_gesture;
    finish();
    if (gesture)
        emit ended(*gesture, {});
}

void MapGestureTracker::tapAt(QPointF position, double time, const MapCamera &camera)
{
    if (m_lastTapTime && time - *m_lastTapTime <= doubleTapTime
        && length(position - m_lastTapPosition) <= doubleTapDistance) {
        // Forgetting the pair makes a third quick tap a first tap again, and dropping the held one
        // keeps it from being reported as a single tap.
        m_lastTapTime.reset();
        m_heldTap.reset();
        emit began(MapGesture::DoubleTap);
        emit animateTo(zoomedAbout(camera, position, 1.0));
        emit ended(MapGesture::DoubleTap, {});
        return;
    }
    m_lastTapTime = time;
    m_lastTapPosition = position;
    // Without waiting, the first tap of a double tap is reported as a tap too.
    if (!m_tapWaits) {
        emit tapped(position);
        return;
    }
    // The tap held before was not the first of a double tap: it is a tap of its own.
    releaseHeldTap();
    m_heldTap = position;
    emit tapHeld();
}

void MapGestureTracker::setTapWaitsForDoubleTap(bool wait)
{
    m_tapWaits = wait;
    if (!wait)
        releaseHeldTap();
}

void MapGestureTracker::releaseHeldTap()
{
    // Emptied before the signal goes out, so a receiver calling back in cannot release the same
    // tap twice.
    if (const std::optional<QPointF> held = std::exchange(m_heldTap, std::nullopt))
        emit tapped(*held);
}

void MapGestureTracker::mousePress(QPointF position, Qt::KeyboardModifiers modifiers, double time)
{
    m_mouseDown = true;
    // The keys held at the press choose between pan, rotate and tilt; changing them during the
    // drag has no effect.
    m_modifiers = modifiers;
    m_state = State::Pending;
    m_gesture.reset();
    m_start = m_last = position;
    m_lastTime = time;
    m_velocity = {};
}

void MapGestureTracker::mouseMove(QPointF position, double time, const MapCamera &camera)
{
    if (!m_mouseDown)
        return;
    if (m_state == State::Pending) {
        if (length(position - m_start) <= mouseSlop)
            return;
        if (m_modifiers & Qt::ControlModifier) {
            m_state = State::MouseRotate;
            beginGesture(MapGesture::Rotate);
        } else if (m_modifiers & Qt::ShiftModifier) {
            m_state = State::MouseTilt;
            beginGesture(MapGesture::Tilt);
        } else {
            m_state = State::Panning;
            beginGesture(MapGesture::Pan);
        }
    }
    const QPointF delta = position - m_last;
    if (m_state == State::Panning) {
        panTo(position, time, camera);
        return;
    }
    MapCamera next = camera;
    if (m_state == State::MouseRotate)
        next.bearing = camera.bearing - delta.x() * turnPerPoint;
    else if (m_state == State::MouseTilt)
        next.pitch = std::clamp(camera.pitch - delta.y() * tiltPerPoint, 0.0, MapCamera::maxPitch);
    m_last = position;
    m_lastTime = time;
    emit moved(next.normalized());
}

void MapGestureTracker::mouseRelease(QPointF position, double time, const MapCamera &camera)
{
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    // Shared with touch: a click becomes a tap, and two clicks can make a double tap.
    endTouches(time, camera);
}

void MapGestureTracker::wheel(QPointF position, double angleDeltaY, double time, const MapCamera &camera)
{
    if (!std::isfinite(angleDeltaY) || angleDeltaY == 0)
        return;
    // One report per burst of wheel steps, as a pinch reports once.
    if (!m_lastWheelTime || time - *m_lastWheelTime > doubleTapTime || time < *m_lastWheelTime)
        emit began(MapGesture::Wheel);
    m_lastWheelTime = time;
    // One wheel notch is 120 units and zooms by half a level.
    emit moved(zoomedAbout(camera, position, angleDeltaY / 120.0 * 0.5));
    // Sent after every step, although `began` comes only with the first of a burst.
    emit ended(MapGesture::Wheel, {});
}

bool MapGestureTracker::key(int key, Qt::KeyboardModifiers modifiers, const MapCamera &camera)
{
    const QPointF focal = camera.focalPoint();
    const bool ctrl = modifiers & Qt::ControlModifier;
    MapCamera next = camera;
    switch (key) {
    case Qt::Key_Left:
        // The ground is dragged right so that the view moves left; the other arrows work the same
        // way.
        next = ctrl ? MapCamera(camera) : dragged(camera, focal, focal + QPointF(keyPan, 0));
        if (ctrl)
            next.bearing += 15;
        break;
    case Qt::Key_Right:
        next = ctrl ? MapCamera(camera) : dragged(camera, focal, focal - QPointF(keyPan, 0));
        if (ctrl)
            next.bearing -= 15;
        break;
    case Qt::Key_Up:
        if (ctrl)
            next.pitch = std::min(camera.pitch + 10, MapCamera::maxPitch);
        else
            next = dragged(camera, focal, focal + QPointF(0, keyPan));
        break;
    case Qt::Key_Down:
        if (ctrl)
            next.pitch = std::max(camera.pitch - 10, 0.0);
        else
            next = dragged(camera, focal, focal - QPointF(0, keyPan));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        next.zoom = std::min(camera.zoom + 1, MapCamera::maxZoom);
        break;
    case Qt::Key_Minus:
        next.zoom = std::max(camera.zoom - 1, MapCamera::minZoom);
        break;
    default:
        return false;
    }
    emit began(MapGesture::Keys);
    // Wraps the bearing too: 350 plus 15 becomes 5.
    emit animateTo(next.normalized());
    emit ended(MapGesture::Keys, {});
    return true;
}

} // namespace qvn::map

#include "moc_mapgesturetracker.cpp"
