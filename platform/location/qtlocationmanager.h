// SPDX-License-Identifier: MIT
#pragma once

#include "platform/location/locationmanager.h"

#include <QPointer>

class QCompass;
class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace qvn {

class BleBeaconRanger;

/// The Linux location manager: beacons from the Bluetooth adapter's BLE advertisements
/// (BleBeaconRanger), fixes from QtPositioning (the system's default source, or an NMEA file
/// replayed at its recorded pace), headings from the QtSensors compass.
///
/// Linux asks no per-application location permission, so the status is fixed at construction
/// (authorised when in use unless the options say otherwise) and the full-accuracy request
/// has nothing to ask. A request for background use is answered "authorised always" at once
/// (unless the options refused location): a desktop program runs in the background anyway. A missing source
/// (no adapter, no positioning plug-in, no compass) shows as a failure report or as `headingAvailable` false,
/// never as a crash.
class QtLocationManager : public LocationManager
{
    Q_OBJECT
public:
    struct Options
    {
        /// NMEA sentences to replay as the location source; empty: the default source.
        QString nmeaFile;
        AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse;
        /// Off: no adapter scan (the ranger still batches, empty).
        bool scanAdapter = true;
    };

    explicit QtLocationManager(Options options, QObject *parent = nullptr);
    QtLocationManager()
        : QtLocationManager(Options {})
    {
    }
    ~QtLocationManager() override;

    [[nodiscard]] AuthorizationStatus authorizationStatus() const override { return m_options.status; }
    [[nodiscard]] AccuracyAuthorization accuracyAuthorization() const override
    {
        return AccuracyAuthorization::Full;
    }
    void requestWhenInUseAuthorization() override;
    void requestAlwaysAuthorization() override;
    void requestTemporaryFullAccuracy(const QString &) override { }

    void startRangingBeacons(const QUuid &uuid) override;
    void stopRangingBeacons(const QUuid &uuid) override;

    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;

    [[nodiscard]] bool headingAvailable() const override;
    void startUpdatingHeading() override;
    void stopUpdatingHeading() override;

    /// Converts one QtPositioning update (exposed for tests).
    [[nodiscard]] static LocationFix toFix(const QGeoPositionInfo &info);

private:
    QGeoPositionInfoSource *positionSource();
    void compassReading();

    Options m_options;
    BleBeaconRanger *m_ranger = nullptr;
    QPointer<QGeoPositionInfoSource> m_positions;
    QCompass *m_compass = nullptr;
    double m_lastHeading = -1000;
};

} // namespace qvn
