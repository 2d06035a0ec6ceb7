// SPDX-License-Identifier: MIT
#pragma once
// A location manager the test drives: a settable permission, switches that show which
// updates run, and fixes emitted on demand.

#include "platform/location/locationmanager.h"

namespace qvn::testing {

// Lets a test play the platform's part: the overridden start and stop calls just flip public flags
// or count, so the test can read them back, while fix() and setStatus() emit the signals that the
// code under test listens to. Nothing is checked on the way out, so a fix is emitted even when
// updating is false or the status denies access.
class FakeLocationManager : public LocationManager
{
public:
    AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse;
    bool updating = false;
    bool headingOn = false;
    int whenInUseRequests = 0;

    AuthorizationStatus authorizationStatus() const override { return status; }
    AccuracyAuthorization accuracyAuthorization() const override { return AccuracyAuthorization::Full; }
    void requestWhenInUseAuthorization() override { ++whenInUseRequests; }
    void requestTemporaryFullAccuracy(const QString &) override { }
    void startRangingBeacons(const QUuid &) override { }
    void stopRangingBeacons(const QUuid &) override { }
    void startUpdatingLocation() override { updating = true; }
    void stopUpdatingLocation() override { updating = false; }
    bool headingAvailable() const override { return true; }
    void startUpdatingHeading() override { headingOn = true; }
    void stopUpdatingHeading() override { headingOn = false; }

    void fix(double lat, double lon, double accuracy, double t)
    {
        LocationFix f;
        f.lat = lat;
        f.lon = lon;
        f.horizontalAccuracy = accuracy;
        f.t = t;
        emit locationsUpdated({ f });
    }
    // The field changes before the signal goes out, so a slot that calls authorizationStatus()
    // already sees the new value.
    void setStatus(AuthorizationStatus s)
    {
        status = s;
        emit authorizationChanged(s);
    }
};

} // namespace qvn::testing
