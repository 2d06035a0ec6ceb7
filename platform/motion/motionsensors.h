// SPDX-License-Identifier: MIT
#pragma once

#include "platform/motion/motionrecords.h"

#include <QObject>
#include <functional>
#include <memory>

namespace qvn {

/// Device motion, altimeter and pedometer of one owner (motion hints, sensor recorder); each
/// owner creates its own through a `MotionSensorsFactory`.
///
/// Clocks: device-motion and altitude samples carry seconds since boot (`uptime()`); an owner
/// turns them into seconds since 1970 with a boot offset `now() − uptime()` fixed when it
/// starts. Pedometer samples carry seconds since 1970.
///
/// Threads: create and control on the main thread. `deviceMotion` may be emitted on a sensor
/// thread of the implementation's choice; connect to it with a direct connection only code
/// that is safe on any thread (e.g. appending to a locked queue). `altitude` and `pedometer`
/// are emitted on the object's thread. A sensor the machine lacks reports itself unavailable
/// and starting it does nothing.
class MotionSensors : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MotionSensors() override;

    [[nodiscard]] virtual bool deviceMotionAvailable() const = 0;
    [[nodiscard]] virtual bool altimeterAvailable() const = 0;
    [[nodiscard]] virtual bool pedometerAvailable() const = 0;

    /// Device motion every `intervalS` seconds (0.04 s: 25 Hz).
    virtual void startDeviceMotion(double intervalS) = 0;
    virtual void stopDeviceMotion() = 0;
    virtual void startAltimeter() = 0;
    virtual void stopAltimeter() = 0;
    /// Totals counted from `fromTime` (seconds since 1970).
    virtual void startPedometer(double fromTime) = 0;
    virtual void stopPedometer() = 0;

    /// Seconds since 1970 on the source's clock.
    [[nodiscard]] virtual double now() const = 0;
    /// Seconds since boot on the source's clock.
    [[nodiscard]] virtual double uptime() const = 0;

signals:
    void deviceMotion(const qvn::DeviceMotionSample &sample);
    void altitude(const qvn::AltitudeSample &sample);
    void pedometer(const qvn::PedometerSample &sample);
};

using MotionSensorsFactory = std::function<std::unique_ptr<MotionSensors>()>;

} // namespace qvn
