// SPDX-License-Identifier: MIT
#pragma once
// Motion sensors a test or tool drives: only a pedometer, whose totals grow when the script
// walks. Times come from the given clock. Main thread only; signals are emitted synchronously.

#include "platform/clock/clock.h"
#include "platform/motion/motionsensors.h"

namespace qvn::testing {

class ScriptedMotionSensors : public MotionSensors
{
public:
    explicit ScriptedMotionSensors(Clock &clock, QObject *parent = nullptr);

    bool deviceMotionAvailable() const override { return false; }
    bool altimeterAvailable() const override { return false; }
    bool pedometerAvailable() const override { return true; }
    void startDeviceMotion(double) override { }
    void stopDeviceMotion() override { }
    void startAltimeter() override { }
    void stopAltimeter() override { }
    /// Counts from zero again, as a pedometer does for a new start.
    void startPedometer(double fromTime) override;
    void stopPedometer() override { m_counting = false; }
    double now() const override { return m_clock.now(); }
    double uptime() const override { return m_clock.now() - kBootTime; }

    /// Walks `metres` (one step per 0.7 m, rounded) and reports the new totals while counting.
    void walk(double metres);
    [[nodiscard]] bool counting() const { return m_counting; }
    [[nodiscard]] double distance() const { return m_distance; }

    static constexpr double kBootTime = 1.7e9; ///< seconds since 1970 at "boot"

private:
    Clock &m_clock;
    bool m_counting = false;
    double m_distance = 0;
    int64_t m_steps = 0;
};

} // namespace qvn::testing
