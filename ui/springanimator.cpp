// SPDX-License-Identifier: MIT
#include "ui/springanimator.h"

#include "ui/animationticker.h"
#include "ui/appmotion.h"

#include <cmath>

namespace qvn {

// Drives one number towards a target by summing decaying offsets. Each move stores its offset from
// the target, its curve and its start time; the ticker calls `frame`, which adds what is left of
// the offsets to `m_to`, drops finished moves and halts the ticker when none remain. `animate` and
// `jumpTo` discard earlier moves, while `animateTo` and `animateWith` go through `start`, which
// keeps them.
SpringAnimator::SpringAnimator(QObject *parent)
    : QObject(parent)
    , m_ticker(new AnimationTicker([this](double now) { frame(now); }, this))
{
}

bool SpringAnimator::running() const
{
    return !m_moves.isEmpty();
}

void SpringAnimator::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    // Moves in flight keep the curve they started with; the flag affects later ones.
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void SpringAnimator::setResponse(double seconds)
{
    // The negated test refuses NaN as well as zero and negative values.
    if (!(seconds > 0) || seconds == m_response)
        return;
    m_response = seconds;
    emit springChanged();
}

void SpringAnimator::setDampingFraction(double fraction)
{
    if (!(fraction > 0) || fraction == m_dampingFraction)
        return;
    m_dampingFraction = fraction;
    emit springChanged();
}

MotionCurve SpringAnimator::curveFor(double distance, double velocity) const
{
    if (m_reduceMotion)
        return AppMotion::reduced();
    // `Spring` takes velocity in distances per second: 1200 px/s over 300 px is 4, and -1200 over
    // -300 is also 4, heading for the target. A distance near 0 would blow up the quotient, so
    // such a move starts at rest.
    const double v0 = std::isfinite(velocity) && std::abs(distance) > 1e-9 ? velocity / distance : 0;
    return MotionCurve::spring(Spring::fromResponse(m_response, m_dampingFraction, v0));
}

void SpringAnimator::animate(double from, double to, double velocity)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    m_moves.clear();
    if (to != m_to) {
        m_to = to;
        emit toChanged();
    }
    setValue(from);
    const double now = m_ticker->now();
    if (from != to)
        m_moves.append({ from - to, curveFor(to - from, velocity), now });
    m_ticker->ensureRunning();
    frame(now);
}

void SpringAnimator::animateTo(double to, double velocity)
{
    if (!std::isfinite(to))
        return;
    start(to, curveFor(to - m_value, velocity));
}

void SpringAnimator::animateWith(double to, const MotionCurve &curve)
{
    if (!std::isfinite(to))
        return;
    start(to, AppMotion::honouring(curve, m_reduceMotion));
}

void SpringAnimator::jumpTo(double value)
{
    if (!std::isfinite(value))
        return;
    m_moves.clear();
    m_ticker->halt();
    if (value != m_to) {
        m_to = value;
        emit toChanged();
    }
    setValue(value);
    // With the list empty, this frame reports the stop, including `settled` if a move was running.
    frame(m_ticker->now());
}

// With the value at 40 on its way to 100, an offset of -60 is left. Retargeting to 250 adds a jump
// of -150, and 250 - 210 is still 40. The jump has to be taken before `m_to` changes.
void SpringAnimator::start(double to, const MotionCurve &curve)
{
    const double now = m_ticker->now();
    // Offsets are measured from the target: the old target's remaining offset keeps decaying.
    const double jump = m_to - to;
    if (jump != 0)
        m_moves.append({ jump, curve, now });
    if (to != m_to) {
        m_to = to;
        emit toChanged();
    }
    m_ticker->ensureRunning();
    frame(now);
}

void SpringAnimator::frame(double now)
{
    double sum = 0;
    for (const Move &m : m_moves)
        sum += m.offset * (1 - m.curve.progress(now - m.start));
    m_moves.removeIf([now](const Move &m) { return m.curve.isFinished(now - m.start, m.offset); });
    // Once the last move is dropped the value lands exactly on `m_to`, without the small remainder
    // still in `sum`.
    setValue(m_moves.isEmpty() ? m_to : m_to + sum);
    const bool isRunning = running();
    if (isRunning != m_wasRunning) {
        m_wasRunning = isRunning;
        emit runningChanged();
        if (!isRunning)
            emit settled();
    }
    if (!isRunning)
        m_ticker->halt();
}

void SpringAnimator::setValue(double v)
{
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged();
}

bool SpringAnimator::manualClock() const
{
    return m_ticker->isManual();
}

void SpringAnimator::setManualClock(bool manual)
{
    if (manual == m_ticker->isManual())
        return;
    m_ticker->setManual(manual);
    emit manualClockChanged();
}

void SpringAnimator::advance(double seconds)
{
    m_ticker->advance(seconds);
}

} // namespace qvn

#include "moc_springanimator.cpp"
