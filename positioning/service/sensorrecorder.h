// SPDX-License-Identifier: MIT
#pragma once

#include "platform/beacons/bluetoothpowerstate.h"
#include "platform/location/locationmanager.h"
#include "platform/motion/motionsensors.h"
#include "positioning/beaconreading.h"
#include "positioning/chunkbuffer.h"
#include "positioning/service/recorderstats.h"

#include <QObject>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

/// Runs the sensors for crowd-sourced map improvement and writes their raw readings, rounded
/// per column (halves away from zero) and in fixed column order, into its ChunkBuffer:
///   "events"       [t, name, detail]
///   "motion"       [t, qx, qy, qz, qw, ux, uy, uz, gx, gy, gz, mx, my, mz, magAccuracy]
///   "altimeter"    [t, relativeAltitude m, pressure kPa]
///   "pedometer"    [t, steps, distance m or -1, floors up or -1, floors down or -1]
///   "beacon_scans" {"t": t, "b": [[major, minor, rssi, accuracy m or -1, proximity], …]}
///   "locations"    [t, lat, lon, hAcc, altitude, vAcc, speed, course, floor or null]
///   "headings"     [t, magnetic, true (negative: invalid), accuracy]
/// Times are seconds since 1970 rounded to 3 decimals; quaternion and accelerations 4, the
/// magnetic field, distances, accuracies, speeds and angles 2, pressure 4, altitude 3.
/// At most `maxLocationFixes` location records per start; then location updates stop.
///
/// It owns its own location manager, motion sensors and Bluetooth state (never the beacon
/// scanner's). Threads: created and driven on the main thread; device-motion records are
/// appended on the sensor's thread, everything else on the main thread; the buffer's lock
/// keeps the writers apart.
class SensorRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int authStatus READ authStatusValue NOTIFY authStatusChanged)
    Q_PROPERTY(bool preciseLocation READ preciseLocation NOTIFY preciseLocationChanged)
    Q_PROPERTY(QVariant bluetoothOn READ bluetoothOnValue NOTIFY bluetoothOnChanged)
    Q_PROPERTY(QString rangingError READ rangingErrorText NOTIFY rangingErrorChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    /// The campus proximity UUID the recorder ranges.
    static const QUuid kCampusUUID;

    SensorRecorder(const LocationManagerFactory &locations, const MotionSensorsFactory &motion,
        std::shared_ptr<BluetoothPowerState> bluetooth = {}, QObject *parent = nullptr);
    ~SensorRecorder() override;

    [[nodiscard]] static QString modelIdentifier();

    /// Asks for the permissions still open; from then on follows the Bluetooth power state.
    void requestPermissions();
    void requestPreciseLocation();
    /// Starts the sensors, or switches recording on or off while they run.
    void start(bool record);
    void stop();
    /// Appends [now, name, detail] to "events".
    void event(const QString &name, const QString &detail);
    using QObject::event; // Qt's event(QEvent *) stays visible beside it

    [[nodiscard]] ChunkBuffer &buffer() const { return *m_buffer; }
    [[nodiscard]] const RecorderStats &stats() const { return m_stats; }
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] AuthorizationStatus authStatus() const { return m_authStatus; }
    [[nodiscard]] bool preciseLocation() const { return m_preciseLocation; }
    [[nodiscard]] std::optional<bool> bluetoothOn() const { return m_bluetoothOn; }
    [[nodiscard]] std::optional<QString> rangingError() const { return m_rangingError; }
    [[nodiscard]] std::optional<std::tuple<double, double, double>> lastFix() const { return m_lastFix; }
    [[nodiscard]] bool ready() const;

    std::function<void(double t, const QList<BeaconReading> &readings)> onScan;
    std::function<void(int64_t steps, double distanceM)> onSteps;
    int maxLocationFixes = 5;

    /// Rounds to `decimals` places, halves away from zero (non-finite values pass through).
    [[nodiscard]] static double roundTo(double value, int decimals);

signals:
    void statsChanged();
    void isRunningChanged();
    void authStatusChanged();
    void preciseLocationChanged();
    void bluetoothOnChanged();
    void rangingErrorChanged();
    void lastFixChanged();
    void readyChanged();

private:
    int authStatusValue() const { return int(m_authStatus); }
    QVariant bluetoothOnValue() const { return m_bluetoothOn ? QVariant(*m_bluetoothOn) : QVariant(); }
    QString rangingErrorText() const { return m_rangingError.value_or(QString()); }
    void setStats(const RecorderStats &stats);
    void setAuthorization();
    void ranged(const RangingBatch &batch);
    void locations(const QList<LocationFix> &fixes);
    void heading(const HeadingReading &heading);
    void altitude(const AltitudeSample &sample);
    void pedometer(const PedometerSample &sample);
    void setBluetoothOn(bool on);

    std::unique_ptr<LocationManager> m_loc;
    std::unique_ptr<MotionSensors> m_motion;
    std::shared_ptr<BluetoothPowerState> m_bt;
    bool m_btRequested = false;
    std::shared_ptr<ChunkBuffer> m_buffer = std::make_shared<ChunkBuffer>();
    RecorderStats m_stats;
    AuthorizationStatus m_authStatus = AuthorizationStatus::NotDetermined;
    bool m_preciseLocation = true;
    std::optional<bool> m_bluetoothOn;
    bool m_isRunning = false;
    std::optional<QString> m_rangingError;
    std::optional<std::tuple<double, double, double>> m_lastFix;
    int m_locationFixes = 0;
    double m_bootOffset = 0;
    QMetaObject::Connection m_motionConnection;
};

} // namespace qvn
