// SPDX-License-Identifier: MIT
#include "venue/location/testsupport/fakepositionsource.h"

namespace qvn::testing {

// Stores the estimate before emitting estimateChanged, so a slot that calls estimate() reads the
// new one. The signal goes out even when the estimate is the same as before.
void FakePositionSource::publish(double spread)
{
    PositionEstimate e;
    e.lon = 8.0;
    e.lat = 50.0;
    e.levelId = QStringLiteral("AB.1");
    e.building = QStringLiteral("AB");
    e.spreadM = spread;
    publishEstimate(e);
}

void FakePositionSource::publishEstimate(const PositionEstimate &estimate)
{
    est = estimate;
    emit estimateChanged();
}

void FakePositionSource::publishNothing()
{
    est.reset();
    emit estimateChanged();
}

} // namespace qvn::testing
