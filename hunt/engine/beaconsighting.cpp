// SPDX-License-Identifier: MIT
#include "hunt/engine/beaconsighting.h"

#include "core/types/decimalrounding.h"

namespace qvn {

// Builds one element of the upload: key, rssi and ts first, then the optional members that are
// present, with the position as the only group that needs two fields together.
QJsonObject BeaconSighting::jsonObject() const
{
    QJsonObject object { { QStringLiteral("key"), key }, { QStringLiteral("rssi"), roundToDecimals(rssi, 1) },
        { QStringLiteral("ts"), roundToDecimals(ts, 3) } };
    // A longitude without its latitude is no place at all.
    if (lon && lat) {
        object.insert(QStringLiteral("lon"), *lon);
        object.insert(QStringLiteral("lat"), *lat);
    }
    if (levelId)
        object.insert(QStringLiteral("level_id"), *levelId);
    if (building)
        object.insert(QStringLiteral("building"), *building);
    // Depends on its own presence alone, so a spread can go out without lon and lat.
    if (spreadM)
        object.insert(QStringLiteral("spread_m"), roundToDecimals(*spreadM, 1));
    return object;
}

} // namespace qvn
