// SPDX-License-Identifier: MIT
#pragma once

#include "ui/motioncurve.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class AnimationTicker;

/// Animates one number along a spring that may start with a velocity, which QML's own
/// animations cannot: a release that keeps the finger's speed, a bounce that starts upward.
/// Bind the animated property to `value`:
///
///     SpringAnimator { id: slide; reduceMotion: SystemPrefs.reduceMotion }
///     x: slide.value
///     onReleased: slide.animate(x, 0, velocityX)   // settle spring, starting at velocityX
///
/// Under Reduce Motion every move uses `AppMotion.reduced` (0.2 s ease-in-out) instead.
/// Retargeting mid-flight keeps the motion continuous (the old move's offset keeps decaying).
class SpringAnimator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(double to READ to NOTIFY toChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double response READ response WRITE setResponse NOTIFY springChanged)
    Q_PROPERTY(double dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY springChanged)
    Q_PROPERTY(bool manualClock READ manualClock WRITE setManualClock NOTIFY manualClockChanged)

public:
    explicit SpringAnimator(QObject *parent = nullptr);

    double value() const { return m_value; }
    double to() const { return m_to; }
    bool running() const;
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    /// Spring of the moves started by `animate` (default: the settle spring, 0.42 s / 0.78).
    double response() const { return m_response; }
    void setResponse(double seconds);
    double dampingFraction() const { return m_dampingFraction; }
    void setDampingFraction(double fraction);

    /// Moves from `from` to `to`, starting at `velocity` units per second (same sign as the
    /// move when heading for `to`).
    Q_INVOKABLE void animate(double from, double to, double velocity = 0);
    /// Retargets from wherever the value is now.
    Q_INVOKABLE void animateTo(double to, double velocity = 0);
    /// Moves along an explicit curve (e.g. `AppMotion.release(...)`), honouring Reduce Motion.
    Q_INVOKABLE void animateWith(double to, const qvn::MotionCurve &curve);
    /// Jumps to `value` and stops.
    Q_INVOKABLE void jumpTo(double value);

    /// The curve `animate` would use for a move of `distance` at `velocity`.
    MotionCurve curveFor(double distance, double velocity) const;

    bool manualClock() const;
    void setManualClock(bool manual);
    Q_INVOKABLE void advance(double seconds);

signals:
    void valueChanged();
    void toChanged();
    void runningChanged();
    void reduceMotionChanged();
    void springChanged();
    void manualClockChanged();
    /// The value came to rest at `to`.
    void settled();

private:
    void frame(double now);
    void start(double to, const MotionCurve &curve);
    void setValue(double v);

    struct Move
    {
        double offset;
        MotionCurve curve;
        double start;
    };
    QList<Move> m_moves;
    double m_value = 0;
    double m_to = 0;
    bool m_reduceMotion = false;
    bool m_wasRunning = false;
    double m_response = 0.42;
    double m_dampingFraction = 0.78;
    AnimationTicker *m_ticker;
};

} // namespace qvn
