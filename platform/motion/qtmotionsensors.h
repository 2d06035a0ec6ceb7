// SPDX-License-Identifier: MIT
#pragma once

#include "platform/motion/motionsensors.h"

#include <optional>

class QAccelerometer;
class QPressureSensor;

namespace qvn {

/// Motion sensors of the machine through QtSensors. Device motion comes from the accelerometer:
/// gravity is its low-passed reading and user acceleration the rest, both in g, with the
/// attitude left at identity (no gyroscope fusion here). The altimeter turns barometric
/// pressure into a height relative to the first reading (international barometric formula).
/// Linux offers no step counter, so the pedometer is unavailable. Samples are emitted on the
/// main thread; uptime is the monotonic clock.
class QtMotionSensors : public MotionSensors
{
    Q_OBJECT
public:
    explicit QtMotionSensors(QObject *parent = nullptr);
    ~QtMotionSensors() override;

    [[nodiscard]] bool deviceMotionAvailable() const override;
    [[nodiscard]] bool altimeterAvailable() const override;
    [[nodiscard]] bool pedometerAvailable() const override { return false; }

    void startDeviceMotion(double intervalS) override;
    void stopDeviceMotion() override;
    void startAltimeter() override;
    void stopAltimeter() override;
    void startPedometer(double) override { }
    void stopPedometer() override { }

    [[nodiscard]] double now() const override;
    [[nodiscard]] double uptime() const override;

    /// Height in metres of `pressurePa` above the level where `referencePa` was read.
    [[nodiscard]] static double heightAbove(double pressurePa, double referencePa);

private:
    void accelerometerReading();
    void pressureReading();

    QAccelerometer *m_accel = nullptr;
    QPressureSensor *m_pressure = nullptr;
    std::optional<double> m_gravity[3];
    std::optional<double> m_referencePa;
};

} // namespace qvn
