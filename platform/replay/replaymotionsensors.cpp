// SPDX-License-Identifier: MIT
#include "platform/replay/replaymotionsensors.h"

#include "platform/replay/sensorreplay.h"

namespace qvn {

// Relays motion, altitude and step samples from a SensorReplay while the matching stream is
// started. Availability is asked of the replay when a stream starts and not again per sample, so a
// later change there does not stop a running stream.
ReplayMotionSensors::ReplayMotionSensors(SensorReplay *replay, QObject *parent)
    : MotionSensors(parent)
    , m_replay(replay)
{
    connect(replay, &SensorReplay::deviceMotion, this, [this](const DeviceMotionSample &s) {
        if (m_motion)
            emit deviceMotion(s);
    });
    connect(replay, &SensorReplay::altitude, this, [this](const AltitudeSample &s) {
        if (m_altimeter)
            emit altitude(s);
    });
    connect(replay, &SensorReplay::pedometer, this, [this](const PedometerSample &s) {
        if (m_pedometer)
            emit pedometer(s);
    });
}

bool ReplayMotionSensors::deviceMotionAvailable() const
{
    return m_replay && m_replay->deviceMotionAvailable();
}

bool ReplayMotionSensors::altimeterAvailable() const
{
    return m_replay && m_replay->altimeterAvailable();
}

bool ReplayMotionSensors::pedometerAvailable() const
{
    return m_replay && m_replay->pedometerAvailable();
}

// The interval is ignored: samples come at the trace's own times. Every successful start is
// counted, even when the stream is already running.
void ReplayMotionSensors::startDeviceMotion(double)
{
    if (!deviceMotionAvailable())
        return;
    m_motion = true;
    ++m_motionStarts;
}

double ReplayMotionSensors::now() const
{
    return m_replay ? m_replay->clock()->now() : 0;
}

double ReplayMotionSensors::uptime() const
{
    // Same scale as the motion sample times. With a trace t0 of 1000 the boot time is -2600, so at
    // clock 1001 the uptime is 3601.
    return m_replay ? m_replay->clock()->now() - m_replay->bootTime() : 0;
}

} // namespace qvn

#include "moc_replaymotionsensors.cpp"
