// SPDX-License-Identifier: MIT
#pragma once

#include "ui/motioncurve.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The shared animations of the app, so sheets, chips, counters and screens move alike, and
/// the one place that honours Reduce Motion: under it every state change uses `reduced`
/// (ease-in-out, 0.2 s) rather than dropping animation altogether.
///
/// C++ uses the static functions; QML reads the singleton `AppMotion` (`AppMotion.settle`,
/// `AppMotion.reducedMs`, `AppMotion.release(...)`).
class AppMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qvn::MotionCurve settle READ settleCurve CONSTANT)
    Q_PROPERTY(qvn::MotionCurve spring READ springCurve CONSTANT)
    Q_PROPERTY(qvn::MotionCurve reduced READ reducedCurve CONSTANT)
    Q_PROPERTY(qvn::MotionCurve exit READ exitCurve CONSTANT)
    Q_PROPERTY(qvn::MotionCurve counter READ counterCurve CONSTANT)
    Q_PROPERTY(qvn::MotionCurve drag READ dragCurve CONSTANT)
    Q_PROPERTY(int reducedMs READ reducedMs CONSTANT)
    Q_PROPERTY(int exitMs READ exitMs CONSTANT)
    Q_PROPERTY(int themeSwitchMs READ themeSwitchMs CONSTANT)
    Q_PROPERTY(int landingLabelMs READ landingLabelMs CONSTANT)

public:
    using QObject::QObject;

    /// Spring, response 0.42 s, damping fraction 0.78: coming to rest at a detent.
    static MotionCurve settle();
    /// Spring, response 0.38 s, damping fraction 0.75: control state changes.
    static MotionCurve spring();
    /// Ease-in-out over 0.2 s: the stand-in for every animation under Reduce Motion.
    static MotionCurve reduced();
    /// Ease-out over 0.14 s: the removal half of a transition.
    static MotionCurve exit();
    /// Spring, response 0.35 s, damping fraction 0.85: rolling numbers.
    static MotionCurve counter();
    /// Interactive spring, response 0.16 s, damping fraction 0.86: a sheet trailing the finger.
    /// The platform blends successive interactive springs over 0.2 s; here successive
    /// targets are added up (see `AdditiveAnimation`), which is as smooth.
    static MotionCurve drag();

    static constexpr double kReleaseStiffness = 223.80055331268386;
    static constexpr double kReleaseDamping = 23.337545426667035;
    static constexpr double kMaxReleaseSpeed = 1200;

    /// Animation for a released sheet: `reduced` under Reduce Motion; `settle` when at most one
    /// pixel is left or the velocity is exactly 0; otherwise the settle spring started with
    /// the clamped velocity divided by the distance, so the sheet keeps the finger's speed.
    /// Velocity (px/s) and distance (px) are signed alike for the same direction.
    static MotionCurve release(bool reduceMotion, double velocity, double distance);

    /// `curve`, or `reduced` under Reduce Motion (what a motion modifier applies).
    static MotionCurve honouring(const MotionCurve &curve, bool reduceMotion)
    {
        return reduceMotion ? reduced() : curve;
    }

    MotionCurve settleCurve() const { return settle(); }
    MotionCurve springCurve() const { return spring(); }
    MotionCurve reducedCurve() const { return reduced(); }
    MotionCurve exitCurve() const { return exit(); }
    MotionCurve counterCurve() const { return counter(); }
    MotionCurve dragCurve() const { return drag(); }
    int reducedMs() const { return 200; }
    int exitMs() const { return 140; }
    /// The ease-in-out of a theme switch.
    int themeSwitchMs() const { return 600; }
    /// The ease-out of the landing label.
    int landingLabelMs() const { return 180; }

    Q_INVOKABLE qvn::MotionCurve releaseCurve(bool reduceMotion, double velocity, double distance) const
    {
        return release(reduceMotion, velocity, distance);
    }
    Q_INVOKABLE qvn::MotionCurve choose(const qvn::MotionCurve &curve, bool reduceMotion) const
    {
        return honouring(curve, reduceMotion);
    }
};

} // namespace qvn
