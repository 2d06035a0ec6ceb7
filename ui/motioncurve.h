// SPDX-License-Identifier: MIT
#pragma once

#include "ui/spring.h"

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// One animation of the app: either a spring (with its initial velocity) or a timed curve
/// (ease-in-out, ease-out) over a duration. It maps elapsed time to a progress from 0 to 1, so
/// the same curve animates a height, an offset or an opacity. Value type; QML sees it as
/// `motionCurve` (from `AppMotion`).
class MotionCurve
{
    Q_GADGET
    QML_VALUE_TYPE(motionCurve)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(double duration READ duration CONSTANT)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)

public:
    enum class Kind { Spring, EaseInOut, EaseOut, Linear };
    Q_ENUM(Kind)

    MotionCurve() = default;
    static MotionCurve spring(const Spring &spring) { return MotionCurve(Kind::Spring, spring, 0); }
    static MotionCurve timed(Kind kind, double seconds);

    Kind kind() const { return m_kind; }
    const Spring &springParameters() const { return m_spring; }
    /// Duration of a timed curve, in seconds; for a spring an estimate of its settling time.
    double duration() const;
    int durationMs() const { return int(duration() * 1000 + 0.5); }

    /// Progress at t seconds after the start: 0 at the start, 1 at rest (a spring may overshoot).
    double progress(double t) const;
    /// True once a move of `distance` has come to rest within a hundredth of a pixel.
    bool isFinished(double t, double distance) const;

    friend bool operator==(const MotionCurve &a, const MotionCurve &b);

private:
    MotionCurve(Kind kind, const Spring &spring, double seconds)
        : m_kind(kind)
        , m_spring(spring)
        , m_seconds(seconds)
    {
    }

    Kind m_kind = Kind::EaseInOut;
    Spring m_spring;
    double m_seconds = 0.2;
};

} // namespace qvn
