// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QHash>
#include <QString>
#include <optional>

namespace qvn {

/// A named room's door as an anchor for the camera placement: the room's code on the floor
/// plan (not the text a plate showed), the door point (or the point that stands in for it) in
/// degrees, and metres from the position the question was asked for (none without one, or
/// when the room's centre stands in). A plain value.
struct BeaconDoorTarget
{
    QString room;
    NavLonLat point;
    std::optional<double> distanceM;

    /// Tells list entries apart: room "@" longitude "," latitude.
    [[nodiscard]] QString id() const
    {
        return room + u'@' + QString::number(point.lon, 'g', 17) + u',' + QString::number(point.lat, 'g', 17);
    }

    friend bool operator==(const BeaconDoorTarget &, const BeaconDoorTarget &) = default;
};

[[nodiscard]] inline size_t qHash(const BeaconDoorTarget &target, size_t seed = 0)
{
    return qHashMulti(seed, target.room, target.point.lon + 0.0, target.point.lat + 0.0,
        target.distanceM.has_value(), target.distanceM.value_or(0) + 0.0);
}

} // namespace qvn
