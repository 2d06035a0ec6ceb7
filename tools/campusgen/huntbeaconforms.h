// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1String>
#include <QString>

namespace qvn::campus {

/// What the beacon hunt's server knows of the sample campus's beacon at `index` of
/// CampusModel::beacons(): "confirmed", "placed", "heard" or "unknown", in turn so that most
/// are confirmed and every building keeps some to find. The "beacons" writer seeds the dev
/// server with it; the hunt walk heads for a beacon that is neither placed nor confirmed.
[[nodiscard]] inline QString huntBeaconStatus(qsizetype index)
{
    static const char *const kStatus[] = { "confirmed", "heard", "confirmed", "placed", "confirmed",
        "unknown", "confirmed", "heard", "confirmed", "placed" };
    return QLatin1String(kStatus[index % 10]);
}

} // namespace qvn::campus
