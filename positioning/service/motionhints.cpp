// SPDX-License-Identifier: MIT
#include "positioning/service/motionhints.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Feeds motion samples into the inbox and derives hints from them. Altitude and pedometer samples
// pass through the two handlers connected here, which go on to ingestAltitude() and ingestSteps();
// acceleration goes straight to the inbox from a handler that start() connects. start() fixes the
// inbox and the clock offset before it starts a sensor, because the handlers rely on both.
MotionHints::MotionHints(const MotionSensorsFactory &sensors, QObject *parent)
    : QObject(parent)
    , m_sensors(sensors())
{
    connect(m_sensors.get(), &MotionSensors::altitude, this, [this](const AltitudeSample &sample) {
        // This connection outlives stop(), so a sample that arrives late has to be dropped here.
        if (!m_running)
            return;
        if (m_activeInbox)
            m_activeInbox->append(FusionSample::altitude(m_bootOffset + sample.t, sample.relativeAltitude));
        ingestAltitude(sample.relativeAltitude, m_sensors->now());
    });
    connect(m_sensors.get(), &MotionSensors::pedometer, this, [this](const PedometerSample &sample) {
        if (!m_running)
            return;
        if (m_pedometerToInbox && m_activeInbox)
            m_activeInbox->append(FusionSample::pedometer(sample.endTime, sample.steps));
        ingestSteps(sample.steps, sample.distanceM);
    });
}

MotionHints::~MotionHints()
{
    stop();
}

bool MotionHints::altimeterAvailable() const
{
    return m_sensors->altimeterAvailable();
}

bool MotionHints::pedometerAvailable() const
{
    return m_sensors->pedometerAvailable();
}

void MotionHints::start()
{
    if (m_running)
        return;
    m_running = true;
    m_steps = 0;
    m_distanceM = 0;
    m_smoothed.reset();
    m_history.clear();
    m_activeInbox = inbox;
    m_bootOffset = m_sensors->now() - m_sensors->uptime();
    m_usesDeviceMotion = false;
    if (m_activeInbox && m_sensors->deviceMotionAvailable()) {
        m_usesDeviceMotion = true;
        // Runs on the sensor's thread: only the captured inbox and offset, never `this`.
        m_motionConnection = connect(
            m_sensors.get(), &MotionSensors::deviceMotion, m_sensors.get(),
            [inbox = m_activeInbox, offset = m_bootOffset](const DeviceMotionSample &s) {
                const double g
                    = std::sqrt(s.gravityX * s.gravityX + s.gravityY * s.gravityY + s.gravityZ * s.gravityZ);
                // Written as a negation so that NaN is rejected too; it also keeps the division
                // below away from zero.
                if (!(g > 0.1))
                    return;
                const double along = s.userX * s.gravityX + s.userY * s.gravityY + s.userZ * s.gravityZ;
                // Projects the acceleration onto gravity and flips the sign, so upward is
                // positive: gravity (0, 0, -1) with user (0, 0, 0.1) gives along = -0.1 and a
                // stored value of 0.981.
                inbox->append(FusionSample::accel(offset + s.t, along / g * -9.81));
            },
            Qt::DirectConnection);
        m_sensors->startDeviceMotion(0.04);
    }
    if (m_sensors->altimeterAvailable())
        m_sensors->startAltimeter();
    if (m_sensors->pedometerAvailable()) {
        m_pedometerToInbox = m_activeInbox && !m_usesDeviceMotion;
        m_sensors->startPedometer(m_sensors->now());
    }
}

void MotionHints::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_sensors->stopAltimeter();
    m_sensors->stopPedometer();
    if (m_usesDeviceMotion) {
        m_sensors->stopDeviceMotion();
        // A connection left behind would append each acceleration sample again after the next
        // start().
        disconnect(m_motionConnection);
    }
    m_usesDeviceMotion = false;
}

bool MotionHints::isStationary() const
{
    // After a step at 100 s the user still counts as moving at 103 s, and as stationary just
    // after.
    return !m_lastStepAt || m_sensors->now() - *m_lastStepAt > 3.0;
}

void MotionHints::ingestAltitude(double relativeAltitude, double now)
{
    m_relativeAltitude = relativeAltitude;
    const double s
        = m_smoothed ? *m_smoothed + (relativeAltitude - *m_smoothed) * kSmoothing : relativeAltitude;
    m_smoothed = s;
    m_history.push_back({ now, s });
    // The entry just added has age 0 and stays, so the deque is not empty and lo and hi below can
    // be dereferenced.
    while (!m_history.empty() && now - m_history.front().t > kHistorySeconds)
        m_history.pop_front();
    const auto [lo, hi] = std::minmax_element(m_history.begin(), m_history.end(),
        [](const HistoryEntry &a, const HistoryEntry &b) { return a.alt < b.alt; });
    int64_t direction = 0;
    // With a window minimum of 0.2 m, a smoothed 2.8 m gives +1. Up is tested first and wins if
    // both conditions hold.
    if (s - lo->alt >= kFloorDeltaM)
        direction = 1;
    else if (hi->alt - s >= kFloorDeltaM)
        direction = -1;
    if (direction != 0) {
        // Restarts the window at the current height, so the same climb is not reported again by
        // the next sample; another hint needs a further 2.5 m from here.
        m_history.assign(1, HistoryEntry { now, s });
        if (onFloorChange)
            onFloorChange(direction);
    }
    if (onUpdate)
        onUpdate();
}

void MotionHints::ingestSteps(int64_t count, std::optional<double> distanceM)
{
    // A repeated total means no new step and must not refresh the time.
    if (count != m_steps)
        m_lastStepAt = m_sensors->now();
    m_steps = count;
    // Without a measured distance, 10 steps count as 7 m.
    m_distanceM = distanceM ? *distanceM : double(count) * kStepLengthM;
    if (onUpdate)
        onUpdate();
}

} // namespace qvn

#include "moc_motionhints.cpp"
