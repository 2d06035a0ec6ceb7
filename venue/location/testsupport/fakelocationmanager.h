// SPDX-License-Identifier: MIT
#pragma once
// A location manager a test or tool drives: a settable permission, switches that show which
// updates run, and fixes emitted on demand. Main thread only; signals are emitted synchronously.

#include "platform/location/locationmanager.h"

namespace qvn::testing {

class FakeLocationManager : public LocationManager
{
public:
    AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse;
    bool updating = false;
    bool headingOn = false;
    int whenInUseRequests = 0;
    /// The permission requests in the order made: "whenInUse", "always".
    QStringList requests;

    AuthorizationStatus authorizationStatus() const override { return status; }
    AccuracyAuthorization accuracyAuthorization() const override { return AccuracyAuthorization::Full; }
    void requestWhenInUseAuthorization() override
    {
        ++whenInUseRequests;
        requests << QStringLiteral("whenInUse");
    }
    void requestAlwaysAuthorization() override { requests << QStringLiteral("always"); }
    void requestTemporaryFullAccuracy(const QString &) override { }
    void startRangingBeacons(const QUuid &) override { }
    void stopRangingBeacons(const QUuid &) override { }
    void startUpdatingLocation() override { updating = true; }
    void stopUpdatingLocation() override { updating = false; }
    bool headingAvailable() const override { return true; }
    void startUpdatingHeading() override { headingOn = true; }
    void stopUpdatingHeading() override { headingOn = false; }

    /// Emits one fix: degrees (WGS 84), accuracy radius in metres, `t` in seconds since 1970.
    void fix(double lat, double lon, double accuracy, double t);
    /// Sets the permission and announces it.
    void setStatus(AuthorizationStatus s);
};

} // namespace qvn::testing
