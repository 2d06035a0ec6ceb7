// SPDX-License-Identifier: MIT
#include "platform/location/qtlocationmanager.h"

#include "platform/beacons/blebeaconranger.h"
#include "platform/location/logging.h"

#include <QCompass>
#include <QDateTime>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QSensor>
#include <cmath>

namespace qvn {

// Joins three independent sources behind the LocationManager interface: a beacon ranger made at
// once, and a position source and a compass made on first start and kept for later ones. Ranger
// signals are passed straight on, while position updates go through toFix before they are emitted.
// The status in m_options gates beacon ranging and location starts but not the compass; a refused
// start returns without a failure signal. Stopping location or heading before a first start does
// nothing.
QtLocationManager::QtLocationManager(Options options, QObject *parent)
    : LocationManager(parent)
    , m_options(std::move(options))
{
    m_ranger = new BleBeaconRanger({}, this);
    m_ranger->setAdapterScanEnabled(m_options.scanAdapter);
    connect(m_ranger, &BleBeaconRanger::ranged, this, &LocationManager::rangedBeacons);
    connect(m_ranger, &BleBeaconRanger::rangingFailed, this, &LocationManager::rangingFailed);
}

QtLocationManager::~QtLocationManager() = default;

void QtLocationManager::requestWhenInUseAuthorization()
{
    // Nothing to ask on this platform; the fixed status stands.
}

void QtLocationManager::requestAlwaysAuthorization()
{
    // Refused stays refused, and a status that is already AuthorizedAlways emits nothing, because
    // the signal stands for a change.
    if (isRefused(m_options.status) || m_options.status == AuthorizationStatus::AuthorizedAlways)
        return;
    m_options.status = AuthorizationStatus::AuthorizedAlways;
    emit authorizationChanged(m_options.status);
}

void QtLocationManager::startRangingBeacons(const QUuid &uuid)
{
    if (isRefused(m_options.status))
        return;
    m_ranger->startRanging(uuid);
}

void QtLocationManager::stopRangingBeacons(const QUuid &uuid)
{
    m_ranger->stopRanging(uuid);
}

QGeoPositionInfoSource *QtLocationManager::positionSource()
{
    // A source is kept only once it was made, so its signals are connected a single time; after a
    // failure m_positions stays null and the next start tries again.
    if (m_positions)
        return m_positions;
    if (!m_options.nmeaFile.isEmpty()) {
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        // The file is a child of nmea, so it lives as long as the source that reads it and the
        // delete below frees both.
        auto *file = new QFile(m_options.nmeaFile, nmea);
        if (!file->open(QIODevice::ReadOnly)) {
            emit locationFailed(file->errorString());
            delete nmea;
            return nullptr;
        }
        nmea->setDevice(file);
        m_positions = nmea;
    } else {
        m_positions = QGeoPositionInfoSource::createDefaultSource(this);
    }
    if (!m_positions) {
        qCInfo(lcPlatformLocation) << "no positioning source on this machine";
        return nullptr;
    }
    m_positions->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    // 0 asks for updates as soon as the source has them rather than at a fixed interval.
    m_positions->setUpdateInterval(0);
    connect(m_positions, &QGeoPositionInfoSource::positionUpdated, this,
        [this](const QGeoPositionInfo &info) { emit locationsUpdated({ toFix(info) }); });
    connect(m_positions, &QGeoPositionInfoSource::errorOccurred, this,
        [this](QGeoPositionInfoSource::Error error) {
            emit locationFailed(QStringLiteral("Location source error %1").arg(int(error)));
        });
    return m_positions;
}

void QtLocationManager::startUpdatingLocation()
{
    if (isRefused(m_options.status))
        return;
    if (auto *source = positionSource())
        source->startUpdates();
    else
        emit locationFailed(QStringLiteral("No location source available"));
}

void QtLocationManager::stopUpdatingLocation()
{
    if (m_positions)
        m_positions->stopUpdates();
}

LocationFix QtLocationManager::toFix(const QGeoPositionInfo &info)
{
    // An attribute the update lacks becomes -1, the marker LocationFix uses for an invalid
    // accuracy, speed or course.
    const auto attribute
        = [&info](QGeoPositionInfo::Attribute a) { return info.hasAttribute(a) ? info.attribute(a) : -1.0; };
    LocationFix fix;
    // Milliseconds to seconds with the fraction kept: 1500 becomes 1.5.
    fix.t = double(info.timestamp().toMSecsSinceEpoch()) / 1000.0;
    fix.lat = info.coordinate().latitude();
    fix.lon = info.coordinate().longitude();
    // A position without altitude has NaN here; 0 replaces it, since NaN equals nothing, not even
    // itself, and would break comparing fixes.
    fix.altitude = std::isnan(info.coordinate().altitude()) ? 0.0 : info.coordinate().altitude();
    fix.horizontalAccuracy = attribute(QGeoPositionInfo::HorizontalAccuracy);
    fix.verticalAccuracy = attribute(QGeoPositionInfo::VerticalAccuracy);
    fix.speed = attribute(QGeoPositionInfo::GroundSpeed);
    fix.course = attribute(QGeoPositionInfo::Direction);
    return fix;
}

bool QtLocationManager::headingAvailable() const
{
    return !QSensor::sensorsForType(QCompass::sensorType).isEmpty();
}

void QtLocationManager::startUpdatingHeading()
{
    if (!headingAvailable())
        return;
    // Created and connected once; a later start reuses it, so readings do not arrive twice.
    if (!m_compass) {
        m_compass = new QCompass(this);
        connect(m_compass, &QCompass::readingChanged, this, &QtLocationManager::compassReading);
    }
    m_compass->start();
}

void QtLocationManager::stopUpdatingHeading()
{
    if (m_compass)
        m_compass->stop();
}

void QtLocationManager::compassReading()
{
    const QCompassReading *reading = m_compass->reading();
    if (!reading)
        return;
    // Brings the angle into the range from 0 up to but not including 360: -10 gives -10, then 350,
    // then 350; 370 gives 10, then 370, then 10.
    const double azimuth = std::fmod(std::fmod(reading->azimuth(), 360.0) + 360.0, 360.0);
    double change = std::fabs(azimuth - m_lastHeading);
    change = std::min(change, 360.0 - change);
    if (change < headingFilter())
        return;
    m_lastHeading = azimuth;
    HeadingReading heading;
    heading.t = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    heading.magnetic = azimuth;
    heading.trueHeading = -1; // the compass gives no declination
    // Calibration 0…1 as an accuracy in degrees: uncalibrated counts as ±180°.
    heading.accuracy = (1.0 - std::clamp(double(reading->calibrationLevel()), 0.0, 1.0)) * 180.0;
    emit headingUpdated(heading);
}

} // namespace qvn

#include "moc_qtlocationmanager.cpp"
