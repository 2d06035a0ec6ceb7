// SPDX-License-Identifier: MIT
#include "motion/motioncapturerecorder.h"

#include "core/types/campusdefaults.h"
#include "motion/engine/motionfilename.h"
#include "motion/engine/motionlines.h"
#include "motion/engine/motionrecordingheader.h"
#include "motion/motioncaptures.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QUuid>

namespace qvn {

namespace {

/// Names tried for one start before giving up: clashes only come from recordings started in
/// the same second, so a handful is plenty.
constexpr int kMaxNameAttempts = 100;

// The values are passed by position: user values, gravity, then the quaternion with w first. The
// order must match the members of MotionLineSample.
MotionLineSample lineSample(const DeviceMotionSample &s)
{
    return { s.userX, s.userY, s.userZ, s.gravityX, s.gravityY, s.gravityZ, s.qw, s.qx, s.qy, s.qz };
}

} // namespace

// m_services is declared before m_writer in the class, so its clock is already in place when the
// writer is built. Swapping the two members would break this.
MotionCaptureRecorder::MotionCaptureRecorder(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_writer(m_services.clock)
{
    QPointer<MotionCaptureRecorder> self(this);
    m_writer.setErrorHandler([self](const QString &message) {
        // On the writer's thread: the recorder hears of it on its own.
        QMetaObject::invokeMethod(
            self.data(),
            [self, message] {
                // Only this queued part touches the recorder's fields. It leaves m_isRecording
                // alone, so the sensors keep running until stop() is called.
                if (self)
                    self->assign(self->m_lastError,
                        QStringLiteral("Couldn't write the recording: ") + message,
                        &MotionCaptureRecorder::lastErrorChanged);
            },
            Qt::QueuedConnection);
    });
}

MotionCaptureRecorder::~MotionCaptureRecorder()
{
    // The timed callback holds a plain `this`, so a pending one must not outlive the recorder.
    if (m_fusedScheduled && m_services.clock)
        m_services.clock->cancel(m_fusedToken);
    // The sensors go before the writer, which writes what is buffered as it closes.
    m_location.reset();
    // The device motion lambda holds a plain pointer to m_writer, so its sender must be gone
    // before the writer is destroyed.
    m_sensors.reset();
}

// Sets a published field and emits its signal only on a real change. The value is stored first, so
// a slot that reads the property sees the new one. Both arguments must have exactly the same type
// T, which is why callers spell out std::optional<QString>(label) and the like. For an optional,
// empty and 0.0 differ, so a first altitude of 0 is still announced.
template <typename T>
void MotionCaptureRecorder::assign(T &field, const T &value, void (MotionCaptureRecorder::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

// Gets everything that can fail out of the way first, the sensors and then the file; the state of
// the last recording is reset only once both are there. A failed start therefore changes nothing
// published but lastError.
void MotionCaptureRecorder::start(MotionCaptureKind kind, const QString &building, const QString &fromLevel,
    const QString &toLevel, const std::optional<MotionCaptureUnit> &unit, const QString &note,
    FusedSource fused)
{
    if (m_isRecording)
        return;
    // A missing factory and a factory that returns nothing end in the same error.
    m_sensors = m_services.motionSensors ? m_services.motionSensors() : nullptr;
    if (!m_sensors) {
        assign(m_lastError, QStringLiteral("Couldn't start the recording: no motion sensors"),
            &MotionCaptureRecorder::lastErrorChanged);
        return;
    }
    // Read once, so that the file name, the header and startedAt agree. Seconds become whole
    // milliseconds: 1000.25 gives 1000250.
    const QDateTime startedAt = QDateTime::fromMSecsSinceEpoch(qint64(m_sensors->now() * 1000.0));
    // The uptime passed here is kept by the writer as the zero point for the "t" of the lines.
    const auto path
        = openFile(kind, building, fromLevel, toLevel, unit, note, startedAt, m_sensors->uptime());
    if (!path) {
        m_sensors.reset();
        return;
    }
    m_fused = std::move(fused);
    assign(m_lastError, QString(), &MotionCaptureRecorder::lastErrorChanged);
    // Path and start time are set before isRecording, so a slot on isRecordingChanged already
    // finds those of the new recording.
    assign(m_currentFile, *path, &MotionCaptureRecorder::currentFileChanged);
    assign(m_startedAt, startedAt, &MotionCaptureRecorder::startedAtChanged);
    assign(m_isRecording, true, &MotionCaptureRecorder::isRecordingChanged);
    assign(m_backgrounded, false, &MotionCaptureRecorder::backgroundedWhileRecordingChanged);
    assign(m_relAltM, std::optional<double>(), &MotionCaptureRecorder::relAltMChanged);
    assign(m_steps, 0, &MotionCaptureRecorder::stepsChanged);
    assign(m_marks, 0, &MotionCaptureRecorder::marksChanged);
    assign(m_lastMark, std::optional<QString>(), &MotionCaptureRecorder::lastMarkChanged);
    // Otherwise an estimate already written to the last recording would be taken for a repeat and
    // left out of this one.
    m_lastFusedT.reset();
    // beaconsInScan and the fused values keep the last recording's until new data arrive.
    if (m_services.feedback)
        m_services.feedback->setIdleTimerDisabled(true);
    // Must come after isRecording is set: the first writeFused() in there returns at once while
    // the recorder is idle.
    startSensors();
}

// Tries numbered names until the writer has created a file. A name that is taken leads to the next
// attempt, while any other failure ends the search with the writer's own error text. If all 100
// names are taken, the default reason is reported.
std::optional<QString> MotionCaptureRecorder::openFile(MotionCaptureKind kind, const QString &building,
    const QString &fromLevel, const QString &toLevel, const std::optional<MotionCaptureUnit> &unit,
    const QString &note, const QDateTime &startedAt, double startUptime)
{
    MotionRecordingHeader header;
    header.kind = kind;
    header.building = building;
    header.fromLevel = fromLevel;
    header.toLevel = toLevel;
    header.unit = unit;
    header.note = note;
    header.startedAt = startedAt;
    header.device = MotionRecordingHeader::machineModel();
    header.osVersion = MotionRecordingHeader::osDescription();
    header.appBuild = m_services.appBuild;
    // The result is not checked, because a folder that could not be made shows up as a failed open
    // below.
    QDir().mkpath(m_services.folder);
    QString reason = QStringLiteral("no free file name");
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString name = MotionFileName::make(startedAt, kind, building, fromLevel, toLevel, attempt);
        const QString path = QDir(m_services.folder).filePath(name);
        // Checked before an identifier is made: newRecordingId() replaces the entry stored for the
        // name, which would take the identifier away from a recording that is already there.
        if (QFileInfo::exists(path))
            continue;
        // A new file gets a new identifier, even under a name used (and deleted) before.
        header.recordingId = m_services.settings
            ? MotionCaptures::newRecordingId(*m_services.settings, name)
            : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        // The file may still appear between the check above and this call. The writer then answers
        // Exists and the loop goes on, building the header line again with a new identifier.
        const auto opened = m_writer.open(path, header.toLine(), startUptime);
        if (opened.status == MotionLineWriter::OpenStatus::Opened)
            return path;
        if (opened.status == MotionLineWriter::OpenStatus::Failed) {
            reason = opened.error;
            break;
        }
    }
    assign(m_lastError, QStringLiteral("Couldn't create the recording file: ") + reason,
        &MotionCaptureRecorder::lastErrorChanged);
    return std::nullopt;
}

// Connects each source before starting it, so that no early sample is missed. A sensor the device
// lacks is skipped, and the recording simply has no lines of that kind.
void MotionCaptureRecorder::startSensors()
{
    MotionLineWriter *writer = &m_writer;
    MotionSensors *sensors = m_sensors.get();
    if (sensors->altimeterAvailable()) {
        // Stamped with the sample's own time, so a delay on the way to the main thread does not
        // shift it. With `this` as the context, the handler runs on the recorder's thread and may
        // change published fields.
        connect(sensors, &MotionSensors::altitude, this, [this](const AltitudeSample &s) {
            m_writer.append(MotionLines::baro(
                MotionLines::relativeT(s.t, m_writer.startUptime()), s.relativeAltitude, s.pressureKPa));
            assign(
                m_relAltM, std::optional<double>(s.relativeAltitude), &MotionCaptureRecorder::relAltMChanged);
        });
        sensors->startAltimeter();
    }
    if (sensors->deviceMotionAvailable()) {
        // Possibly on a sensor thread: straight to the writer's queue, nothing else touched.
        connect(
            sensors, &MotionSensors::deviceMotion, sensors,
            [writer](const DeviceMotionSample &s) {
                // There is no check for a running recording here, as m_isRecording belongs to the
                // main thread. A sample that comes after the file is closed is dropped by the
                // writer.
                writer->append(
                    MotionLines::motion(MotionLines::relativeT(s.t, writer->startUptime()), lineSample(s)));
            },
            Qt::DirectConnection);
        sensors->startDeviceMotion(kMotionIntervalS);
    }
    if (sensors->pedometerAvailable()) {
        // Unlike altitude and motion, these lines carry the time at which the sample arrived, not
        // one from the sample.
        connect(sensors, &MotionSensors::pedometer, this, [this](const PedometerSample &s) {
            m_writer.append(
                MotionLines::ped(tNow(), s.steps, s.floorsAscended, s.floorsDescended, s.cadence));
            assign(m_steps, int(s.steps), &MotionCaptureRecorder::stepsChanged);
        });
        // Takes the wall clock, not the uptime that the "t" values use.
        sensors->startPedometer(sensors->now());
    }
    m_location = m_services.locationManagers ? m_services.locationManagers() : nullptr;
    if (m_location) {
        connect(m_location.get(), &LocationManager::locationsUpdated, this,
            &MotionCaptureRecorder::writeLocations);
        connect(
            m_location.get(), &LocationManager::headingUpdated, this, &MotionCaptureRecorder::writeHeading);
        // The UUID can be ignored because this manager ranges only the campus one.
        connect(m_location.get(), &LocationManager::rangedBeacons, this,
            [this](const QUuid &, const RangingBatch &batch) { writeBeacons(batch); });
        m_location->setHeadingFilter(1.0);
        m_location->startUpdatingLocation();
        if (m_location->headingAvailable())
            m_location->startUpdatingHeading();
        m_location->startRangingBeacons(QUuid::fromString(qhvBeaconUUIDString));
    }
    // The timer brings its first reading after half a second; the direct call below adds one at
    // the very start.
    scheduleFused();
    writeFused();
}

// Stops the sources but keeps m_sensors alive, because stop() still reads its clocks for the
// footer. The location manager is no longer needed and goes at once.
void MotionCaptureRecorder::stopSensors()
{
    if (m_fusedScheduled && m_services.clock)
        m_services.clock->cancel(m_fusedToken);
    m_fusedScheduled = false;
    if (m_location) {
        m_location->stopUpdatingLocation();
        m_location->stopUpdatingHeading();
        m_location->stopRangingBeacons(QUuid::fromString(qhvBeaconUUIDString));
        m_location.reset();
    }
    if (m_sensors) {
        m_sensors->stopAltimeter();
        m_sensors->stopDeviceMotion();
        m_sensors->stopPedometer();
    }
}

// The order matters: silence the sources, read the end times, destroy the sensors, and only then
// close the file, so that the footer is its last line.
std::optional<QString> MotionCaptureRecorder::stop()
{
    if (!m_isRecording)
        return std::nullopt;
    stopSensors();
    const double endedAt = m_sensors->now();
    // Must be read before the sensors are reset, as tNow() gives 0.0 without them.
    const double t = tNow();
    m_sensors.reset();
    m_writer.close(MotionLines::footer(t, QDateTime::fromMSecsSinceEpoch(qint64(endedAt * 1000.0))));
    // Announced after the close, so whoever reacts to it finds a finished file.
    assign(m_isRecording, false, &MotionCaptureRecorder::isRecordingChanged);
    if (m_services.feedback)
        m_services.feedback->setIdleTimerDisabled(false);
    return m_currentFile;
}

void MotionCaptureRecorder::mark(const QString &label, const std::optional<QString> &level)
{
    if (!m_isRecording)
        return;
    m_writer.append(MotionLines::mark(tNow(), label, level));
    assign(m_marks, m_marks + 1, &MotionCaptureRecorder::marksChanged);
    assign(m_lastMark, std::optional<QString>(label), &MotionCaptureRecorder::lastMarkChanged);
    if (m_services.feedback)
        m_services.feedback->impact(ImpactStyle::Medium);
}

void MotionCaptureRecorder::appDidEnterBackground()
{
    if (!m_isRecording)
        return;
    assign(m_backgrounded, true, &MotionCaptureRecorder::backgroundedWhileRecordingChanged);
    // This is an ordinary mark: it also raises the mark count, becomes lastMark and triggers the
    // haptic impact.
    mark(QStringLiteral("app_background"));
    // The system may end a backgrounded app without notice: what was recorded goes to disk now.
    m_writer.flush();
}

// callAfter() fires once, so each run arms the next. Without a clock there is no repetition, and
// the only reading is the one made in startSensors().
void MotionCaptureRecorder::scheduleFused()
{
    if (!m_services.clock)
        return;
    m_fusedScheduled = true;
    m_fusedToken = m_services.clock->callAfter(kFusedIntervalS, [this] {
        // This token has fired, so there is nothing left to cancel until the next one is set.
        m_fusedScheduled = false;
        if (!m_isRecording)
            return;
        // Armed before the reading, because writeFused() emits signals: if a slot calls stop(),
        // the new timer is already there to be cancelled. Armed afterwards, it would keep a timer
        // going after the stop.
        scheduleFused();
        writeFused();
    });
}

// Updates the live values at each reading but writes a line only for a new estimate. If an
// estimate with t = 12.0 is seen at three readings in a row, the first writes it and the other two
// write nothing. The line's own time is that of the reading, not the estimate's t.
void MotionCaptureRecorder::writeFused()
{
    if (!m_isRecording || !m_fused)
        return;
    const std::optional<FusedEstimate> estimate = m_fused();
    if (!estimate)
        return;
    const QString mode = fusionSourceName(estimate->source);
    assign(m_fusedLevel, estimate->levelId, &MotionCaptureRecorder::fusedLevelChanged);
    assign(m_inLift, estimate->inLift, &MotionCaptureRecorder::inLiftChanged);
    assign(m_fusedMode, std::optional<QString>(mode), &MotionCaptureRecorder::fusedModeChanged);
    if (m_lastFusedT == estimate->t)
        return; // the same estimate is written once, however many readings see it
    m_lastFusedT = estimate->t;
    m_writer.append(MotionLines::fused(tNow(), estimate->lon, estimate->lat, estimate->levelId,
        estimate->accuracyM, estimate->inLift, mode));
}

// Fixes are dated on the wall clock but lines need uptime, so each fix is placed by its age. With
// now = 1000, uptime = 50 and a fix from 997.5, the age is 2.5 and the fix belongs at uptime 47.5.
void MotionCaptureRecorder::writeLocations(const QList<LocationFix> &fixes)
{
    if (!m_isRecording)
        return;
    const double now = m_sensors->now();
    const double uptime = m_sensors->uptime();
    for (const LocationFix &fix : fixes) {
        // An accuracy of zero or less marks a fix without a usable position, and it is not
        // written.
        if (fix.horizontalAccuracy <= 0)
            continue;
        // A fix dated slightly ahead of now counts as brand new, so it is never placed in the
        // future.
        const double age = std::max(0.0, now - fix.t);
        m_writer.append(MotionLines::gps(MotionLines::relativeT(uptime - age, m_writer.startUptime()),
            fix.lon, fix.lat, fix.horizontalAccuracy, fix.altitude));
    }
}

void MotionCaptureRecorder::writeHeading(const HeadingReading &heading)
{
    if (!m_isRecording)
        return;
    m_writer.append(MotionLines::heading(tNow(), heading.trueHeading, heading.magnetic, heading.accuracy));
}

// Writes all beacons of the batch but counts only those with a measured signal. RSSI values of
// -60, 0 and -71 give three entries in the line and beaconsInScan = 2. An empty batch still writes
// a line and sets the count to 0.
void MotionCaptureRecorder::writeBeacons(const RangingBatch &batch)
{
    if (!m_isRecording)
        return;
    QList<MotionLineBeacon> beacons;
    beacons.reserve(batch.beacons.size());
    int measured = 0;
    for (const RangedBeacon &b : batch.beacons) {
        beacons.append({ QString::fromLatin1(qhvBeaconUUIDString), b.major, b.minor, b.rssi, b.accuracy });
        if (b.rssi != 0)
            ++measured;
    }
    m_writer.append(MotionLines::ble(tNow(), beacons));
    assign(m_beaconsInScan, measured, &MotionCaptureRecorder::beaconsInScanChanged);
}

// Without sensors, so outside a recording, there is no clock to read and the result is 0.0.
double MotionCaptureRecorder::tNow() const
{
    return m_sensors ? MotionLines::relativeT(m_sensors->uptime(), m_writer.startUptime()) : 0.0;
}

// An empty optional becomes an invalid QVariant, which QML sees as undefined; a measured 0.0 stays
// a number. The three getters below work the same way.
QVariant MotionCaptureRecorder::relAltMValue() const
{
    return m_relAltM ? QVariant(*m_relAltM) : QVariant();
}

QVariant MotionCaptureRecorder::lastMarkValue() const
{
    return m_lastMark ? QVariant(*m_lastMark) : QVariant();
}

QVariant MotionCaptureRecorder::fusedLevelValue() const
{
    return m_fusedLevel ? QVariant(*m_fusedLevel) : QVariant();
}

QVariant MotionCaptureRecorder::fusedModeValue() const
{
    return m_fusedMode ? QVariant(*m_fusedMode) : QVariant();
}

} // namespace qvn

#include "moc_motioncapturerecorder.cpp"
