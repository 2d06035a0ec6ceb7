// SPDX-License-Identifier: MIT
#include "ui/motioncurve.h"

#include <QPointF>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Cubic Bézier timing functions of the platform's ease-in-out (0.42, 0, 0.58, 1) and
// ease-out (0, 0, 0.58, 1).
QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

const QEasingCurve &easeInOut()
{
    static const QEasingCurve c = bezier(0.42, 0, 0.58, 1);
    return c;
}

const QEasingCurve &easeOut()
{
    static const QEasingCurve c = bezier(0, 0, 0.58, 1);
    return c;
}

// Elapsed times are differences of clock readings, whose rounding depends on how far the clock
// has run: a timed curve that has at most this much left is at its end, so that reaching the
// end does not depend on when the move started.
constexpr double kEndToleranceS = 1e-9;

} // namespace

MotionCurve MotionCurve::timed(Kind kind, double seconds)
{
    if (kind == Kind::Spring)
        kind = Kind::EaseInOut;
    return MotionCurve(kind, Spring(), std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0);
}

double MotionCurve::duration() const
{
    if (m_kind != Kind::Spring)
        return m_seconds;
    // Time until the displacement envelope falls below a thousandth of the distance.
    const double w0 = std::sqrt(m_spring.stiffness() / m_spring.mass());
    const double decay = std::min(m_spring.dampingRatio(), 1.0) * w0;
    return decay > 0 ? std::log(1000.0) / decay : 1.0;
}

double MotionCurve::progress(double t) const
{
    if (t <= 0)
        return 0;
    switch (m_kind) {
    case Kind::Spring:
        return m_spring.progress(t);
    case Kind::EaseInOut:
    case Kind::EaseOut:
    case Kind::Linear: {
        if (m_seconds <= 0 || t >= m_seconds - kEndToleranceS)
            return 1;
        const double u = t / m_seconds;
        if (m_kind == Kind::Linear)
            return u;
        return (m_kind == Kind::EaseInOut ? easeInOut() : easeOut()).valueForProgress(u);
    }
    }
    return 1;
}

bool MotionCurve::isFinished(double t, double distance) const
{
    if (m_kind != Kind::Spring)
        return t >= m_seconds - kEndToleranceS;
    const double scale = std::max(std::abs(distance), 1e-6);
    // A hundredth of a pixel, and a pixel per second, of remaining motion.
    const double x = 1 - m_spring.progress(t);
    const double v = m_spring.velocity(t);
    return (std::abs(x) * scale < 0.01 && std::abs(v) * scale < 1.0) || t > 30.0;
}

bool operator==(const MotionCurve &a, const MotionCurve &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    if (a.m_kind != MotionCurve::Kind::Spring)
        return a.m_seconds == b.m_seconds;
    return a.m_spring.mass() == b.m_spring.mass() && a.m_spring.stiffness() == b.m_spring.stiffness()
        && a.m_spring.damping() == b.m_spring.damping()
        && a.m_spring.initialVelocity() == b.m_spring.initialVelocity();
}

} // namespace qvn

#include "moc_motioncurve.cpp"
