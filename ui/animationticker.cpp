// SPDX-License-Identifier: MIT
#include "ui/animationticker.h"

namespace qvn {

// Delivers frame times to a callback from one of two clocks, a running timer or a hand-advanced
// counter, with m_manual choosing which one now() reads.
AnimationTicker::AnimationTicker(std::function<void(double)> onFrame, QObject *parent)
    : QAbstractAnimation(parent)
    , m_onFrame(std::move(onFrame))
{
    m_elapsed.start();
}

double AnimationTicker::now() const
{
    return m_manual ? m_manualNow : m_elapsed.nsecsElapsed() / 1e9;
}

void AnimationTicker::ensureRunning()
{
    if (!m_manual && state() != Running)
        start();
}

void AnimationTicker::halt()
{
    if (state() != Stopped)
        stop();
}

void AnimationTicker::setManual(bool manual)
{
    if (m_manual == manual)
        return;
    // Read before the flag flips, so a switch to manual at 3.2 s carries on from 3.2 s.
    m_manualNow = now();
    m_manual = manual;
    if (manual)
        halt();
}

void AnimationTicker::advance(double seconds)
{
    // The negated test refuses NaN as well as negative steps.
    if (!m_manual || !(seconds >= 0))
        return;
    m_manualNow += seconds;
    m_onFrame(m_manualNow);
}

void AnimationTicker::updateCurrentTime(int)
{
    if (!m_manual)
        m_onFrame(now());
}

} // namespace qvn

#include "moc_animationticker.cpp"
