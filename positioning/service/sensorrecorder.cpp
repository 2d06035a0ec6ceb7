// SPDX-License-Identifier: MIT
#include "positioning/service/sensorrecorder.h"

#include "core/types/campusdefaults.h"
#include "core/types/decimalrounding.h"

#include <cmath>
#include <cstring>
#include <sys/utsname.h>

namespace qvn {

// Turns platform sensor callbacks into rounded JSON rows in a chunk buffer and keeps live
// statistics from the same samples. The constructor connects the handlers once, while start() and
// stop() switch the sensors; only the device-motion connection is made anew for a run. Handlers
// that update statistics copy `m_stats`, change their own fields and pass the copy to setStats().
// Recording is a switch on the buffer, separate from the sensors, so statistics and the two
// callbacks also work while it is off.
const QUuid SensorRecorder::kCampusUUID { QString(qhvBeaconUUIDString) };

namespace {

using Json = nlohmann::json;

double r(double value, int decimals)
{
    return SensorRecorder::roundTo(value, decimals);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

double SensorRecorder::roundTo(double value, int decimals)
{
    return roundToDecimals(value, decimals);
}

SensorRecorder::SensorRecorder(const LocationManagerFactory &locations, const MotionSensorsFactory &motion,
    std::shared_ptr<BluetoothPowerState> bluetooth, QObject *parent)
    : QObject(parent)
    , m_loc(locations())
    , m_motion(motion())
    , m_bt(std::move(bluetooth))
{
    m_loc->setHeadingFilter(2.0);
    connect(m_loc.get(), &LocationManager::rangedBeacons, this,
        [this](const QUuid &uuid, const RangingBatch &batch) {
            // Batches of other UUIDs are ignored, whereas a ranging failure below is taken
            // whichever UUID it names.
            if (uuid == kCampusUUID)
                ranged(batch);
        });
    connect(
        m_loc.get(), &LocationManager::rangingFailed, this, [this](const QUuid &, const QString &message) {
            // A repeated message does not notify again, but each failure still adds an event row.
            if (m_rangingError != message) {
                m_rangingError = message;
                emit rangingErrorChanged();
            }
            event(QStringLiteral("ranging_error"), message);
        });
    connect(m_loc.get(), &LocationManager::locationsUpdated, this, &SensorRecorder::locations);
    connect(m_loc.get(), &LocationManager::locationFailed, this,
        [this](const QString &message) { event(QStringLiteral("location_error"), message); });
    connect(m_loc.get(), &LocationManager::headingUpdated, this, &SensorRecorder::heading);
    connect(m_loc.get(), &LocationManager::authorizationChanged, this, &SensorRecorder::setAuthorization);
    connect(m_motion.get(), &MotionSensors::altitude, this, &SensorRecorder::altitude);
    connect(m_motion.get(), &MotionSensors::pedometer, this, &SensorRecorder::pedometer);
    // Takes the present state directly; the signal connected above only triggers later re-reads.
    m_authStatus = m_loc->authorizationStatus();
    m_preciseLocation = m_loc->accuracyAuthorization() == AccuracyAuthorization::Full;
}

SensorRecorder::~SensorRecorder()
{
    // The motion lambda has the sensor object as its context, not the recorder. It shares
    // ownership of the buffer, so an append still under way on the sensor's thread keeps a live
    // buffer.
    disconnect(m_motionConnection);
}

QString SensorRecorder::modelIdentifier()
{
    struct utsname info
    {
    };
    if (uname(&info) != 0)
        return {};
    // strnlen bounds the read to the array even if no terminator is found.
    return QString::fromUtf8(info.machine, qsizetype(strnlen(info.machine, sizeof info.machine)));
}

bool SensorRecorder::ready() const
{
    // An unknown Bluetooth state counts as ready: an empty optional differs from false, so only a
    // reported "off" blocks.
    return isAuthorized(m_authStatus) && m_bluetoothOn != false;
}

void SensorRecorder::requestPermissions()
{
    if (m_loc->authorizationStatus() == AuthorizationStatus::NotDetermined)
        m_loc->requestWhenInUseAuthorization();
    // The flag keeps repeated calls from connecting the signal twice, which would deliver each
    // change twice.
    if (!m_btRequested) {
        m_btRequested = true;
        if (!m_bt) {
            m_bt = std::make_shared<BluetoothPowerState>();
            m_bt->watchAdapter();
        }
        connect(m_bt.get(), &BluetoothPowerState::changed, this, &SensorRecorder::setBluetoothOn);
        // The state may already be known, and no change signal would then announce it.
        if (const auto on = m_bt->poweredOn())
            setBluetoothOn(*on);
    }
    // The motion permission is implied on this platform: nothing to ask.
}

void SensorRecorder::requestPreciseLocation()
{
    m_loc->requestTemporaryFullAccuracy(QStringLiteral("Positioning"));
}

void SensorRecorder::start(bool record)
{
    // Set before the running check, so start(false) during a run only ends recording and leaves
    // the sensors going.
    m_buffer->setEnabled(record);
    if (m_isRunning) {
        if (!record)
            return;
        // Location updates may have ended at the fix limit, so recording switched on during a run
        // gets a fresh allowance and restarts them.
        m_locationFixes = 0;
        m_loc->startUpdatingLocation();
    } else {
        setStats(RecorderStats {});
        m_isRunning = true;
        emit isRunningChanged();
        m_locationFixes = 0;
        // Motion and altimeter samples are stamped in uptime; this offset moves them to clock
        // time. With now = 1000000 and uptime = 400 it is 999600, so a sample at 401.5 is written
        // as 1000001.5. It must be set before the lambda below copies it.
        m_bootOffset = m_motion->now() - m_motion->uptime();
        m_loc->startRangingBeacons(kCampusUUID);
        m_loc->startUpdatingLocation();
        if (m_loc->headingAvailable())
            m_loc->startUpdatingHeading();
        // Connected before the sensor starts, so that no early sample is missed.
        if (m_motion->deviceMotionAvailable()) {
            // On the sensor's thread: only the buffer and the offset.
            m_motionConnection = connect(
                m_motion.get(), &MotionSensors::deviceMotion, m_motion.get(),
                [buffer = m_buffer, offset = m_bootOffset](const DeviceMotionSample &s) {
                    buffer->append("motion",
                        Json::array({ r(offset + s.t, 3), r(s.qx, 4), r(s.qy, 4), r(s.qz, 4), r(s.qw, 4),
                            r(s.userX, 4), r(s.userY, 4), r(s.userZ, 4), r(s.gravityX, 4), r(s.gravityY, 4),
                            r(s.gravityZ, 4), r(s.magX, 2), r(s.magY, 2), r(s.magZ, 2),
                            s.magneticAccuracy }));
                },
                Qt::DirectConnection);
            m_motion->startDeviceMotion(0.04);
        }
        if (m_motion->altimeterAvailable())
            m_motion->startAltimeter();
        if (m_motion->pedometerAvailable())
            m_motion->startPedometer(m_motion->now());
    }
    // Also reached when recording is switched on during a run, so that stretch gets its own start
    // row with the device model.
    event(QStringLiteral("recorder_start"), modelIdentifier());
}

void SensorRecorder::stop()
{
    // A second stop adds no second "recorder_stop" row.
    if (!m_isRunning)
        return;
    m_loc->stopRangingBeacons(kCampusUUID);
    m_loc->stopUpdatingLocation();
    m_loc->stopUpdatingHeading();
    m_motion->stopDeviceMotion();
    disconnect(m_motionConnection);
    m_motion->stopAltimeter();
    m_motion->stopPedometer();
    event(QStringLiteral("recorder_stop"), QString());
    // From here on, altimeter and pedometer samples that still arrive are dropped by their
    // handlers.
    m_isRunning = false;
    emit isRunningChanged();
}

void SensorRecorder::event(const QString &name, const QString &detail)
{
    m_buffer->append("events", Json::array({ r(m_motion->now(), 3), utf8(name), utf8(detail) }));
}

void SensorRecorder::setStats(const RecorderStats &stats)
{
    if (m_stats == stats)
        return;
    m_stats = stats;
    emit statsChanged();
}

void SensorRecorder::setAuthorization()
{
    // `ready` is derived from two states, so it is compared before and after the update and
    // notifies only if the result flips.
    const bool wasReady = ready();
    const AuthorizationStatus status = m_loc->authorizationStatus();
    if (status != m_authStatus) {
        m_authStatus = status;
        emit authStatusChanged();
    }
    const bool precise = m_loc->accuracyAuthorization() == AccuracyAuthorization::Full;
    if (precise != m_preciseLocation) {
        m_preciseLocation = precise;
        emit preciseLocationChanged();
    }
    if (wasReady != ready())
        emit readyChanged();
}

void SensorRecorder::setBluetoothOn(bool on)
{
    // An empty optional equals neither value, so the first report always passes. A first "on"
    // leaves `ready` as it was, since unknown already counted as ready.
    if (m_bluetoothOn == on)
        return;
    const bool wasReady = ready();
    m_bluetoothOn = on;
    emit bluetoothOnChanged();
    if (wasReady != ready())
        emit readyChanged();
}

void SensorRecorder::ranged(const RangingBatch &batch)
{
    Json rows = Json::array();
    QList<BeaconReading> readings;
    std::optional<RangedBeacon> strongest;
    for (const RangedBeacon &b : batch.beacons) {
        // The raw row keeps every beacon; those with an RSSI of 0 or more are left out of the
        // readings and statistics below.
        rows.push_back(Json::array({ b.major, b.minor, b.rssi, r(b.accuracy, 2), int(b.proximity) }));
        if (b.rssi < 0) {
            readings.append(BeaconReading(b.major, b.minor, double(b.rssi)));
            // RSSI is negative, so the larger value is the stronger: -60 replaces -72. On a tie
            // the first beacon stays.
            if (!strongest || b.rssi > strongest->rssi)
                strongest = b;
        }
    }
    m_buffer->append("beacon_scans", Json::object({ { "t", r(batch.t, 3) }, { "b", std::move(rows) } }));
    RecorderStats stats = m_stats;
    stats.scans += 1;
    stats.beaconsInLastScan = readings.size();
    stats.strongestRSSI = strongest ? std::optional<int>(strongest->rssi) : std::nullopt;
    stats.strongestBeacon = strongest
        ? std::optional<QString>(BeaconReading::makeKey(strongest->major, strongest->minor))
        : std::nullopt;
    stats.lastScanAt = m_motion->now();
    setStats(stats);
    // A batch that arrives shows ranging works again, so the earlier error is cleared.
    if (m_rangingError) {
        m_rangingError.reset();
        emit rangingErrorChanged();
    }
    // Called last, so the callback sees the updated statistics.
    if (onScan)
        onScan(batch.t, readings);
}

void SensorRecorder::locations(const QList<LocationFix> &fixes)
{
    for (const LocationFix &f : fixes) {
        // The limit is checked per fix, not per batch: with a limit of 5 and 3 already written, a
        // batch of 4 adds two rows. The statistics below still use the batch's last fix.
        if (m_locationFixes >= maxLocationFixes)
            break;
        m_buffer->append("locations",
            Json::array({ r(f.t, 3), f.lat, f.lon, r(f.horizontalAccuracy, 2), r(f.altitude, 2),
                r(f.verticalAccuracy, 2), r(f.speed, 2), r(f.course, 2),
                f.floor ? Json(*f.floor) : Json(nullptr) }));
        ++m_locationFixes;
    }
    if (!fixes.isEmpty()) {
        const LocationFix &last = fixes.last();
        RecorderStats stats = m_stats;
        stats.gpsAccuracy = last.horizontalAccuracy;
        setStats(stats);
        m_lastFix = std::make_tuple(last.lat, last.lon, last.horizontalAccuracy);
        emit lastFixChanged();
    }
    // Fixes delivered after this stop still update the statistics but add no rows until start()
    // resets the count.
    if (m_locationFixes >= maxLocationFixes)
        m_loc->stopUpdatingLocation();
}

void SensorRecorder::heading(const HeadingReading &h)
{
    m_buffer->append(
        "headings", Json::array({ r(h.t, 3), r(h.magnetic, 2), r(h.trueHeading, 2), r(h.accuracy, 2) }));
    RecorderStats stats = m_stats;
    // A negative true heading means invalid, so the magnetic one is shown instead.
    stats.headingDeg = h.trueHeading >= 0 ? h.trueHeading : h.magnetic;
    setStats(stats);
}

void SensorRecorder::altitude(const AltitudeSample &s)
{
    if (!m_isRunning)
        return;
    m_buffer->append("altimeter",
        Json::array({ r(m_bootOffset + s.t, 3), r(s.relativeAltitude, 3), r(s.pressureKPa, 4) }));
    RecorderStats stats = m_stats;
    stats.relAltitude = s.relativeAltitude;
    setStats(stats);
}

void SensorRecorder::pedometer(const PedometerSample &s)
{
    if (!m_isRunning)
        return;
    // The end time is written without the boot offset. A missing distance becomes -1 in the row,
    // while the statistics estimate it: 100 steps give 70 m.
    m_buffer->append("pedometer",
        Json::array({ r(s.endTime, 3), s.steps, s.distanceM ? r(*s.distanceM, 2) : -1.0,
            s.floorsAscended.value_or(-1), s.floorsDescended.value_or(-1) }));
    RecorderStats stats = m_stats;
    // Assigned, not added: the sample's count is taken as the total so far.
    stats.steps = s.steps;
    stats.distanceM = s.distanceM.value_or(double(s.steps) * 0.7);
    setStats(stats);
    if (onSteps)
        onSteps(stats.steps, stats.distanceM);
}

} // namespace qvn

#include "moc_sensorrecorder.cpp"
