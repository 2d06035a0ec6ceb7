// SPDX-License-Identifier: MIT
#pragma once

#include "platform/location/locationmanager.h"
#include "platform/motion/motionsensors.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class APIClient;
class ApplicationState;
class AppSettings;
class BluetoothPowerState;
class Clock;
class LocationService;
class PositionProvider;
class RealtimeClient;
class ReplayClock;
class SensorRecorder;
class SensorReplay;

/// The location side of the app, assembled one way for the program, the screen tests and the
/// headless tools: the positioning provider on the server's bundles, the location service on
/// top of it, and the platform layers both watch (location, motion, campus regions, application state,
/// background tasks, clock).
///
/// The sensors are the machine's (Bluetooth beacons, QtPositioning, QtSensors) or, with a
/// trace file, a replay of a recorded or generated walk that runs on its own clock; the replay
/// grants the "always" location permission, so campus presence works as on a phone that allows
/// it. Everything lives on the main thread; the API client, settings and real-time client must
/// outlive the stack, and the stack must outlive every user of `service()`.
class LocationStack
{
public:
    struct Options
    {
        QString defaultBuilding; ///< the building whose bundle the provider runs first (empty: the trace's)
        QString traceFile; ///< empty: the machine's sensors
        double replaySpeed = 1.0; ///< trace seconds per real second
        /// Past the trace's end the replayed phone stays where the trace left it, still
        /// reporting its last fix and beacon window (`SensorReplay::setHoldAtEnd`), so the own
        /// position never goes stale because a walk ended (the app window, its screenshots).
        bool holdAtEnd = false;
        /// The replayed phone's user has granted precise location, as a desktop's location
        /// (never approximate) stands; off, its managers start with reduced accuracy until one
        /// asks for full (`SensorReplay::setAccuracy`).
        bool replayPreciseLocation = false;
        QString nmeaFile; ///< machine sensors: NMEA sentences to replay as the location source
        /// Centre of the campus circle, degrees. With a trace, the trace's frame origin (the
        /// centre of the campus it was made on) takes their place.
        double campusLat = 0;
        double campusLon = 0;
    };

    /// Throws std::runtime_error when the trace cannot be read.
    LocationStack(APIClient &api, AppSettings &settings, RealtimeClient &realtime, Options options);
    ~LocationStack();
    LocationStack(const LocationStack &) = delete;
    LocationStack &operator=(const LocationStack &) = delete;

    /// The service to hand to the app model (shared, but owned by the stack).
    [[nodiscard]] std::shared_ptr<LocationService> service() const;
    [[nodiscard]] PositionProvider &provider() const;
    /// The foreground location manager (the one whose permission the user is asked for).
    [[nodiscard]] LocationManager &manager() const;
    /// Whether the app runs in the foreground, as the stack's layers see it.
    [[nodiscard]] ApplicationState &applicationState() const;
    /// The clock the stack's positions are stamped on: the replay's (which runs in the trace's
    /// past) or the system's. Whoever measures a position's age (the navigate screen's
    /// "Position lost") measures it on this clock.
    [[nodiscard]] Clock &clock() const;
    /// The replay's clock; null on the machine's sensors.
    [[nodiscard]] ReplayClock *replayClock() const;
    /// The replay itself, whose permission answers tests script; null on the machine's sensors.
    [[nodiscard]] SensorReplay *replay() const;
    /// When the replay has played its whole trace: the time of its last record, seconds since
    /// 1970 on the replay's clock. Nothing on the machine's sensors or for an empty trace.
    [[nodiscard]] std::optional<double> replayEnd() const;
    /// Starts the replay at its speed (nothing on the machine's sensors).
    void startReplay();

    /// Sensors of the stack's kind (the machine's or the replay's) for an owner of their own,
    /// such as a motion recording: each call makes a new one. The stack must outlive them.
    [[nodiscard]] LocationManagerFactory locationManagerFactory() const;
    [[nodiscard]] MotionSensorsFactory motionSensorsFactory() const;
    /// Makes sensor recorders on those same sensors, so that a contribution walk records what
    /// the location service hears (the replay's records on the replay's clock). They share the
    /// stack's Bluetooth state: the machine's adapter, or always on for a replay (watched from
    /// the first recorder on). The stack must outlive them.
    using SensorRecorderFactory = std::function<std::unique_ptr<SensorRecorder>()>;
    [[nodiscard]] SensorRecorderFactory sensorRecorderFactory() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace qvn
