// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace qvn {

/// One beacon heard in one scan window, as the phone reports it. Only sent, never read.
struct BeaconSighting
{
    QString key; ///< "major:minor" in decimal
    double rssi = 0; ///< dBm, negative
    double ts = 0; ///< when it was heard, seconds since 1970
    std::optional<double> lon; ///< the user's position then, degrees
    std::optional<double> lat;
    std::optional<QString> levelId;
    std::optional<QString> building;
    std::optional<double> spreadM; ///< uncertainty of that position, metres

    /// The upload's element: "key", "rssi" (1 decimal), "ts" (3 decimals); "lon" and "lat"
    /// unrounded and only as a pair; "level_id", "building", "spread_m" (1 decimal) when
    /// present. Rounding sends halves away from zero.
    [[nodiscard]] QJsonObject jsonObject() const;

    friend bool operator==(const BeaconSighting &, const BeaconSighting &) = default;
};

} // namespace qvn
