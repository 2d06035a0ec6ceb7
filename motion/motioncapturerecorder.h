// SPDX-License-Identifier: MIT
#pragma once

#include "motion/engine/motioncapturekind.h"
#include "motion/engine/motionlinewriter.h"
#include "platform/location/locationmanager.h"
#include "platform/motion/motionsensors.h"
#include "positioning/fusedestimate.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class AppSettings;
class Clock;
class Feedback;

/// Records one lift ride or stair walk at a time into its own file of the captures folder:
/// barometer, device motion (50 Hz), steps, GPS fixes, headings, beacon ranging on the campus
/// UUID and the app's fused position (read every 0.5 s), with the user's marks, as lines of
/// the "qvn-motion/1" format (motion/engine). Publishes a few live values for the measuring
/// screen; uploads nothing (MotionUploader picks finished files up).
///
/// Each recording gets sensors of its own from the factories, so a replay records what a
/// phone would: every "t" is on their uptime clock, the start and stop times on their `now()`.
/// A recording whose file cannot be created does not start: the recorder stays idle with
/// `lastError` set. A write error later sets `lastError` while the recording goes on.
///
/// Threads: main thread. Device motion may arrive on a sensor thread and goes straight to the
/// writer; nothing observable changes off the main thread.
class MotionCaptureRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QDateTime startedAt READ startedAt NOTIFY startedAtChanged)
    /// Metres since the altimeter started; undefined before the first sample of a recording.
    Q_PROPERTY(QVariant relAltM READ relAltMValue NOTIFY relAltMChanged)
    Q_PROPERTY(int steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(int marks READ marks NOTIFY marksChanged)
    Q_PROPERTY(QVariant lastMark READ lastMarkValue NOTIFY lastMarkChanged)
    /// Beacons with a measured signal in the latest ranging result.
    Q_PROPERTY(int beaconsInScan READ beaconsInScan NOTIFY beaconsInScanChanged)
    Q_PROPERTY(QVariant fusedLevel READ fusedLevelValue NOTIFY fusedLevelChanged)
    Q_PROPERTY(bool inLift READ inLift NOTIFY inLiftChanged)
    /// "ble", "fused" or "gps"; undefined before the first estimate.
    Q_PROPERTY(QVariant fusedMode READ fusedModeValue NOTIFY fusedModeChanged)
    /// Full path of the current or last recording; empty before the first.
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY currentFileChanged)
    Q_PROPERTY(bool backgroundedWhileRecording READ backgroundedWhileRecording NOTIFY
            backgroundedWhileRecordingChanged)
    /// Why the last start failed or the file stopped taking lines; empty otherwise.
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    /// The fused-position reading interval.
    static constexpr double kFusedIntervalS = 0.5;
    /// Device motion sampling interval (50 Hz).
    static constexpr double kMotionIntervalS = 0.02;

    /// What the recorder runs on. Clock, feedback and settings must outlive the recorder.
    struct Services
    {
        MotionSensorsFactory motionSensors;
        LocationManagerFactory locationManagers;
        Clock *clock = nullptr;
        Feedback *feedback = nullptr;
        AppSettings *settings = nullptr; ///< the recording identifiers
        QString folder; ///< where recordings go (MotionCaptures::capturesFolder())
        QString appBuild = QStringLiteral("?"); ///< the header's "app_build"
    };

    /// The app's latest fused estimate, or none (the program passes the provider's `fused()`).
    using FusedSource = std::function<std::optional<FusedEstimate>()>;

    explicit MotionCaptureRecorder(Services services, QObject *parent = nullptr);
    ~MotionCaptureRecorder() override;

    /// Starts a recording; ignored while one runs. On failure stays idle with `lastError`.
    void start(MotionCaptureKind kind, const QString &building, const QString &fromLevel,
        const QString &toLevel, const std::optional<MotionCaptureUnit> &unit, const QString &note,
        FusedSource fused = {});
    /// Ends the recording with its footer; the finished file's path, or none when idle.
    std::optional<QString> stop();
    /// A mark line with `label` (and `level` when given and not empty); ignored while idle.
    void mark(const QString &label, const std::optional<QString> &level = std::nullopt);
    /// The app went to the background: an "app_background" mark, and the buffer written now.
    void appDidEnterBackground();

    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    [[nodiscard]] QDateTime startedAt() const { return m_startedAt; }
    [[nodiscard]] std::optional<double> relAltM() const { return m_relAltM; }
    [[nodiscard]] int steps() const { return m_steps; }
    [[nodiscard]] int marks() const { return m_marks; }
    [[nodiscard]] std::optional<QString> lastMark() const { return m_lastMark; }
    [[nodiscard]] int beaconsInScan() const { return m_beaconsInScan; }
    [[nodiscard]] std::optional<QString> fusedLevel() const { return m_fusedLevel; }
    [[nodiscard]] bool inLift() const { return m_inLift; }
    [[nodiscard]] std::optional<QString> fusedMode() const { return m_fusedMode; }
    [[nodiscard]] QString currentFile() const { return m_currentFile; }
    [[nodiscard]] bool backgroundedWhileRecording() const { return m_backgrounded; }
    [[nodiscard]] QString lastError() const { return m_lastError; }

    /// The writer, for tests that wait for its queue.
    [[nodiscard]] MotionLineWriter &writer() { return m_writer; }

signals:
    void isRecordingChanged();
    void startedAtChanged();
    void relAltMChanged();
    void stepsChanged();
    void marksChanged();
    void lastMarkChanged();
    void beaconsInScanChanged();
    void fusedLevelChanged();
    void inLiftChanged();
    void fusedModeChanged();
    void currentFileChanged();
    void backgroundedWhileRecordingChanged();
    void lastErrorChanged();

private:
    [[nodiscard]] QVariant relAltMValue() const;
    [[nodiscard]] QVariant lastMarkValue() const;
    [[nodiscard]] QVariant fusedLevelValue() const;
    [[nodiscard]] QVariant fusedModeValue() const;

    /// Creates the file (a clash takes the next "-N" name); the path, or none with lastError.
    std::optional<QString> openFile(MotionCaptureKind kind, const QString &building, const QString &fromLevel,
        const QString &toLevel, const std::optional<MotionCaptureUnit> &unit, const QString &note,
        const QDateTime &startedAt, double startUptime);
    void startSensors();
    void stopSensors();
    void scheduleFused();
    void writeFused();
    void writeLocations(const QList<LocationFix> &fixes);
    void writeHeading(const HeadingReading &heading);
    void writeBeacons(const RangingBatch &batch);
    /// Seconds since the recording's start, now, on the sensors' clock.
    [[nodiscard]] double tNow() const;

    template <typename T> void assign(T &field, const T &value, void (MotionCaptureRecorder::*changed)());

    Services m_services;
    MotionLineWriter m_writer;
    std::unique_ptr<MotionSensors> m_sensors;
    std::unique_ptr<LocationManager> m_location;
    FusedSource m_fused;
    Clock::Token m_fusedToken = 0;
    bool m_fusedScheduled = false;
    std::optional<double> m_lastFusedT;

    bool m_isRecording = false;
    QDateTime m_startedAt;
    std::optional<double> m_relAltM;
    int m_steps = 0;
    int m_marks = 0;
    std::optional<QString> m_lastMark;
    int m_beaconsInScan = 0;
    std::optional<QString> m_fusedLevel;
    bool m_inLift = false;
    std::optional<QString> m_fusedMode;
    QString m_currentFile;
    bool m_backgrounded = false;
    QString m_lastError;
};

} // namespace qvn
