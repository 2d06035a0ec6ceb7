// SPDX-License-Identifier: MIT
#pragma once

#include "platform/motion/motionsensors.h"

#include <QPointer>

namespace qvn {

class SensorReplay;

/// Motion sensors fed by a SensorReplay; each stream only while it is started. Clocks are the
/// replay clock's (`uptime()` counts from the replay's boot time).
class ReplayMotionSensors : public MotionSensors
{
    Q_OBJECT
public:
    explicit ReplayMotionSensors(SensorReplay *replay, QObject *parent = nullptr);

    [[nodiscard]] bool deviceMotionAvailable() const override;
    [[nodiscard]] bool altimeterAvailable() const override;
    [[nodiscard]] bool pedometerAvailable() const override;

    void startDeviceMotion(double intervalS) override;
    void stopDeviceMotion() override { m_motion = false; }
    void startAltimeter() override { m_altimeter = altimeterAvailable(); }
    void stopAltimeter() override { m_altimeter = false; }
    void startPedometer(double) override { m_pedometer = pedometerAvailable(); }
    void stopPedometer() override { m_pedometer = false; }

    [[nodiscard]] double now() const override;
    [[nodiscard]] double uptime() const override;

    /// How often each stream was started (for tests of "start once").
    [[nodiscard]] int deviceMotionStarts() const { return m_motionStarts; }
    [[nodiscard]] bool isDeviceMotionRunning() const { return m_motion; }

private:
    QPointer<SensorReplay> m_replay;
    bool m_motion = false;
    bool m_altimeter = false;
    bool m_pedometer = false;
    int m_motionStarts = 0;
};

} // namespace qvn
