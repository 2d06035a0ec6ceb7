// SPDX-License-Identifier: MIT
#pragma once

#include "platform/motion/motionsensors.h"
#include "positioning/fusionsampleinbox.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

/// The positioning engine's motion source. It forwards raw samples into a FusionSampleInbox —
/// vertical acceleration from device motion (25 Hz), relative altitude from the altimeter, and,
/// only where device motion is not running, pedometer totals — and derives hints of its own:
/// the relative altitude, floor-change hints (+1 up, −1 down: the smoothed altitude, factor
/// 0.2, moved 2.5 m or more beyond the extreme of the last 30 s), steps and distance since
/// `start()`, the time of the last step and whether the user stands still.
///
/// Times: samples enter the inbox in seconds since 1970 (motion and altimeter time stamps plus
/// the boot offset `now − uptime` fixed at `start()`); `lastStepAt` on the sensors' clock.
/// Threads: the object and its callbacks live on the main thread; the acceleration handler runs
/// on the sensor's thread and touches only the inbox (locked).
class MotionHints : public QObject
{
    Q_OBJECT
public:
    static constexpr double kFloorDeltaM = 2.5;
    static constexpr double kHistorySeconds = 30.0;
    static constexpr double kSmoothing = 0.2;
    static constexpr double kStepLengthM = 0.7;

    explicit MotionHints(const MotionSensorsFactory &sensors, QObject *parent = nullptr);
    ~MotionHints() override;

    [[nodiscard]] bool altimeterAvailable() const;
    [[nodiscard]] bool pedometerAvailable() const;

    /// Starts the sensors; again while running does nothing.
    void start();
    /// Stops every started sensor; while stopped does nothing. Derived values stay.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

    [[nodiscard]] std::optional<double> relativeAltitude() const { return m_relativeAltitude; }
    [[nodiscard]] int64_t steps() const { return m_steps; }
    [[nodiscard]] double distanceM() const { return m_distanceM; }
    [[nodiscard]] std::optional<double> lastStepAt() const { return m_lastStepAt; }
    /// True before the first step and more than 3 s after the last.
    [[nodiscard]] bool isStationary() const;

    std::function<void(int64_t direction)> onFloorChange;
    std::function<void()> onUpdate;
    /// Where samples go; read once by `start()`.
    std::shared_ptr<FusionSampleInbox> inbox;

    /// The altimeter's and the pedometer's main-thread halves (public for tests).
    void ingestAltitude(double relativeAltitude, double now);
    void ingestSteps(int64_t count, std::optional<double> distanceM);

    [[nodiscard]] MotionSensors &sensors() const { return *m_sensors; }

private:
    struct HistoryEntry
    {
        double t;
        double alt;
    };

    std::unique_ptr<MotionSensors> m_sensors;
    std::optional<double> m_relativeAltitude;
    int64_t m_steps = 0;
    double m_distanceM = 0;
    std::optional<double> m_lastStepAt;
    bool m_usesDeviceMotion = false;
    bool m_pedometerToInbox = false;
    std::optional<double> m_smoothed;
    std::deque<HistoryEntry> m_history;
    bool m_running = false;
    std::shared_ptr<FusionSampleInbox> m_activeInbox;
    double m_bootOffset = 0;
    QMetaObject::Connection m_motionConnection;
};

} // namespace qvn
