// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/map/mapgesture.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <optional>

namespace qvn::map {

/// Turns touches, mouse, wheel and keys into camera moves. Knows nothing of Qt Quick: the view
/// feeds it positions (view points) and event times (seconds, from the events themselves, so a
/// test's synthetic events decide), together with the camera as it is now; the tracker answers
/// with signals. Thresholds: a touch moves 8 points (a mouse 4) before it pans; two fingers
/// decide between pinch (distance changed by 8 %), rotate (turned 8°), tilt (both moved 8
/// points up or down together) and pan (their middle moved 8 points); two taps within 0.3 s and
/// 24 points zoom in. Main thread.
class MapGestureTracker : public QObject
{
    Q_OBJECT
public:
    struct TouchPoint
    {
        int id = 0;
        QPointF position;
    };

    using QObject::QObject;

    /// The fingers down now (none ends the touch sequence).
    void touchUpdate(const QList<TouchPoint> &points, double time, const MapCamera &camera);
    /// The touch sequence was taken away (cancelled): ends a running gesture without a fling or tap.
    void touchCancel();

    void mousePress(QPointF position, Qt::KeyboardModifiers modifiers, double time);
    void mouseMove(QPointF position, double time, const MapCamera &camera);
    void mouseRelease(QPointF position, double time, const MapCamera &camera);
    void wheel(QPointF position, double angleDeltaY, double time, const MapCamera &camera);
    /// Returns whether the key moves the map.
    bool key(int key, Qt::KeyboardModifiers modifiers, const MapCamera &camera);

    [[nodiscard]] bool isActive() const { return m_state != State::Idle; }

    /// When on, a tap is held instead of reported: a second tap in time makes it a double tap
    /// (never reported as a tap); a later or farther tap reports it first; otherwise the owner
    /// reports it with `releaseHeldTap` once the double-tap time has passed (`tapHeld` asks for
    /// that). Off to begin with: a tap is reported at once.
    void setTapWaitsForDoubleTap(bool wait);
    /// Reports the held tap, if any; the owner's timer calls it when the double-tap time is over.
    void releaseHeldTap();
    /// Seconds a second tap may follow the first and still make a double tap.
    static constexpr double doubleTapSeconds = 0.3;

signals:
    void began(qvn::map::MapGesture gesture);
    /// Set this camera at once (the gesture follows the fingers).
    void moved(const qvn::map::MapCamera &camera);
    /// Animate to this camera (double tap, keys).
    void animateTo(const qvn::map::MapCamera &camera);
    /// The gesture let go. `velocity` (points per second) is non-zero for a pan that flings.
    void ended(qvn::map::MapGesture gesture, QPointF velocity);
    /// A tap (touch or click) that moved less than the pan threshold, not part of a double tap.
    void tapped(QPointF position);
    /// A tap is held (see `setTapWaitsForDoubleTap`): call `releaseHeldTap` after
    /// `doubleTapSeconds` unless a second tap comes first.
    void tapHeld();

private:
    enum class State { Idle, Pending, Panning, PendingTwo, TwoFinger, Tilting, MouseRotate, MouseTilt };

    void beginGesture(MapGesture gesture);
    void panTo(QPointF position, double time, const MapCamera &camera);
    void twoFingers(const TouchPoint &a, const TouchPoint &b, const MapCamera &camera);
    void endTouches(double time, const MapCamera &camera);
    void tapAt(QPointF position, double time, const MapCamera &camera);
    void finish();

    State m_state = State::Idle;
    std::optional<MapGesture> m_gesture; ///< the gesture reported for this sequence
    QPointF m_start;
    QPointF m_last;
    double m_lastTime = 0;
    QPointF m_velocity;
    // Two fingers: where they started and were last seen.
    QPointF m_startA, m_startB, m_lastA, m_lastB;
    int m_touchCount = 0;
    bool m_mouseDown = false;
    Qt::KeyboardModifiers m_modifiers;
    std::optional<double> m_lastTapTime;
    QPointF m_lastTapPosition;
    bool m_tapWaits = false;
    std::optional<QPointF> m_heldTap;
    std::optional<double> m_lastWheelTime;
};

} // namespace qvn::map
