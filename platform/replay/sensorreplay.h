// SPDX-License-Identifier: MIT
#pragma once

#include "platform/beacons/rangedbeacon.h"
#include "platform/location/locationmanager.h"
#include "platform/location/locationrecords.h"
#include "platform/motion/motionsensors.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensortrace.h"

#include <QObject>

namespace qvn {

/// Plays a SensorTrace on a ReplayClock: whenever the clock moves, every record whose time lies
/// in (from, to] is delivered in order, through every location manager and motion source made
/// by `locationManagerFactory()` / `motionSensorsFactory()` whose matching updates are started.
/// Beacon windows become ranging batches (for every ranged UUID), GPS records location fixes,
/// heading records compass readings, motion records device-motion samples (gravity straight
/// down, the vertical acceleration as user acceleration), altimeter records altitude samples.
///
/// The permission is scripted: `setAuthorization` reports a change to every manager; with
/// `autoGrant` (the default) a when-in-use request while not determined is granted when-in-use,
/// and a background request while not determined or when-in-use is granted always; the
/// requests made are kept in order (`authorizationRequests`). Tests can
/// also inject batches and failures directly. The replay must outlive the objects it made.
/// Main thread; every signal is emitted synchronously while the clock moves.
class SensorReplay : public QObject
{
    Q_OBJECT
public:
    SensorReplay(SensorTrace trace, ReplayClock *clock, QObject *parent = nullptr);

    [[nodiscard]] const SensorTrace &trace() const { return m_trace; }
    [[nodiscard]] ReplayClock *clock() const { return m_clock; }

    [[nodiscard]] LocationManagerFactory locationManagerFactory();
    [[nodiscard]] MotionSensorsFactory motionSensorsFactory();

    [[nodiscard]] AuthorizationStatus authorization() const { return m_status; }
    void setAuthorization(AuthorizationStatus status);
    void setAutoGrant(bool autoGrant) { m_autoGrant = autoGrant; }
    [[nodiscard]] bool autoGrant() const { return m_autoGrant; }
    /// The permission requests the managers received, oldest first: "whenInUse", "always".
    [[nodiscard]] const QStringList &authorizationRequests() const { return m_requests; }
    void noteAuthorizationRequest(const QString &kind) { m_requests << kind; }
    /// The accuracy a location manager made from now on starts with: reduced by default (a
    /// phone whose user has not granted precise location; a manager's full-accuracy request
    /// then grants it for that manager), full where the replay stands in for a machine that
    /// has no approximate location (a desktop).
    void setAccuracy(AccuracyAuthorization accuracy) { m_accuracy = accuracy; }
    [[nodiscard]] AccuracyAuthorization accuracy() const { return m_accuracy; }

    /// Overrides what the trace implies (e.g. a trace without motion records offers none).
    void setDeviceMotionAvailable(bool available) { m_motionAvailable = available; }
    void setAltimeterAvailable(bool available) { m_altimeterAvailable = available; }
    void setPedometerAvailable(bool available) { m_pedometerAvailable = available; }
    [[nodiscard]] bool deviceMotionAvailable() const { return m_motionAvailable; }
    [[nodiscard]] bool altimeterAvailable() const { return m_altimeterAvailable; }
    [[nodiscard]] bool pedometerAvailable() const { return m_pedometerAvailable; }

    /// Seconds since 1970 at uptime zero: what the replayed motion clock counts from.
    [[nodiscard]] double bootTime() const { return m_bootTime; }

    /// After its last record the replayed phone stands where the trace left it, as a real one
    /// keeps reporting while it lies still: with `hold` on, the trace's last GPS fix and beacon
    /// window (each only when it came in the trace's last `kHoldWindowS`) are delivered again
    /// every `kHoldEveryS` seconds of the clock past the end, stamped at their new time. No
    /// motion, heading or altimeter records repeat (the phone does not move). Off by default.
    void setHoldAtEnd(bool hold) { m_holdAtEnd = hold; }
    [[nodiscard]] bool holdAtEnd() const { return m_holdAtEnd; }
    static constexpr double kHoldEveryS = 1.0;
    static constexpr double kHoldWindowS = 2.0;

    /// Delivers one batch now to every ranging manager, as the trace would.
    void injectRanging(const RangingBatch &batch);
    void injectRangingFailure(const QString &message);

signals:
    // Internal fan-out to the managers and sources made by this replay.
    void rangingBatch(const qvn::RangingBatch &batch);
    void rangingFailure(const QString &message);
    void locationFix(const qvn::LocationFix &fix);
    void heading(const qvn::HeadingReading &heading);
    void deviceMotion(const qvn::DeviceMotionSample &sample);
    void altitude(const qvn::AltitudeSample &sample);
    void pedometer(const qvn::PedometerSample &sample);
    void authorizationChanged(qvn::AuthorizationStatus status);

private:
    void play(double from, double to);
    /// The held records again at every hold time in (from, to] past the trace's end.
    void hold(double from, double to);
    void deliver(const SensorTrace::Record &record);

    SensorTrace m_trace;
    ReplayClock *m_clock;
    AuthorizationStatus m_status = AuthorizationStatus::NotDetermined;
    bool m_autoGrant = true;
    AccuracyAuthorization m_accuracy = AccuracyAuthorization::Reduced;
    bool m_holdAtEnd = false;
    QStringList m_requests;
    bool m_motionAvailable;
    bool m_altimeterAvailable;
    bool m_pedometerAvailable;
    double m_bootTime;
    QList<SensorTrace::Record> m_held; ///< the last fix and window near the end, oldest first
};

} // namespace qvn
