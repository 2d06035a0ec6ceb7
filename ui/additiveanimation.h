// SPDX-License-Identifier: MIT
#pragma once

#include "ui/motioncurve.h"

#include <QList>

namespace qvn {

/// Animates a value that is otherwise computed from state (a sheet's height, a bump offset):
/// when the state jumps, the jump is recorded as an offset that decays along a curve, and the
/// shown value is the state's value plus the sum of the live offsets. A new jump while an
/// earlier one still runs simply adds its own offset, so retargeting mid-flight stays smooth and
/// the state's value may keep changing underneath (a drag, a re-measured header).
///
///     anim.jump(shownBefore - valueAfter, AppMotion::settle(), now);
///     shown = valueAfter + anim.offset(now);
///
/// Time is in seconds of any monotonic clock the caller chooses.
class AdditiveAnimation
{
public:
    /// Starts decaying `offset` (the old shown value minus the new target) along `curve`.
    void jump(double offset, const MotionCurve &curve, double now);
    /// Sum of the live offsets at `now`.
    double offset(double now) const;
    /// Drops finished offsets; returns whether any is still running.
    bool prune(double now);
    bool isRunning() const { return !m_parts.isEmpty(); }
    void clear() { m_parts.clear(); }

private:
    struct Part
    {
        double offset;
        MotionCurve curve;
        double start;
    };
    QList<Part> m_parts;
};

} // namespace qvn
