// SPDX-License-Identifier: MIT
#include "ui/additiveanimation.h"

#include <cmath>

namespace qvn {

void AdditiveAnimation::jump(double offset, const MotionCurve &curve, double now)
{
    // One NaN or infinite offset would spoil every sum it is part of.
    if (!std::isfinite(offset) || std::abs(offset) < 1e-9)
        return;
    m_parts.append({ offset, curve, now });
}

double AdditiveAnimation::offset(double now) const
{
    // Overlapping jumps add up: 10 at progress 0.5 plus 4 at progress 0 gives 9.
    double sum = 0;
    for (const Part &p : m_parts)
        sum += p.offset * (1 - p.curve.progress(now - p.start));
    return sum;
}

bool AdditiveAnimation::prune(double now)
{
    m_parts.removeIf([now](const Part &p) { return p.curve.isFinished(now - p.start, p.offset); });
    // False once no part is left running.
    return !m_parts.isEmpty();
}

} // namespace qvn
