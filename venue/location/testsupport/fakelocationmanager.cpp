// SPDX-License-Identifier: MIT
#include "venue/location/testsupport/fakelocationmanager.h"

namespace qvn::testing {

// Turns a test's call into the matching signal. The status is stored before its signal goes out,
// so a slot that calls authorizationStatus() reads the new value.
void FakeLocationManager::fix(double lat, double lon, double accuracy, double t)
{
    LocationFix f;
    f.lat = lat;
    f.lon = lon;
    f.horizontalAccuracy = accuracy;
    f.t = t;
    emit locationsUpdated({ f });
}

void FakeLocationManager::setStatus(AuthorizationStatus s)
{
    status = s;
    emit authorizationChanged(s);
}

} // namespace qvn::testing
