// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUuid>

namespace qvn {

/// A region to monitor: every beacon of one proximity UUID, or a circle on the ground.
struct MonitoredRegion
{
    enum class Kind { Beacon, Circle };

    QString identifier;
    Kind kind = Kind::Circle;
    QUuid proximityUuid; ///< beacon regions
    double lat = 0; ///< circle centre, degrees
    double lon = 0;
    double radiusM = 0; ///< circle radius, metres

    friend bool operator==(const MonitoredRegion &, const MonitoredRegion &) = default;
};

} // namespace qvn
