// SPDX-License-Identifier: MIT
#include "venue/location/testsupport/scriptedmotionsensors.h"

#include <cmath>

namespace qvn::testing {

// Keeps running pedometer totals and reports those totals, not the increments, on each walk;
// metres walked while not counting are dropped.
ScriptedMotionSensors::ScriptedMotionSensors(Clock &clock, QObject *parent)
    : MotionSensors(parent)
    , m_clock(clock)
{
}

void ScriptedMotionSensors::startPedometer(double)
{
    m_counting = true;
    m_distance = 0;
    m_steps = 0;
}

void ScriptedMotionSensors::walk(double metres)
{
    if (!m_counting)
        return;
    m_distance += metres;
    // Rounded from the total so that errors do not add up: two walks of 1 m report 1, then 3
    // steps.
    m_steps = std::llround(m_distance / 0.7);
    PedometerSample sample;
    sample.endTime = m_clock.now();
    sample.steps = m_steps;
    sample.distanceM = m_distance;
    emit pedometer(sample);
}

} // namespace qvn::testing
