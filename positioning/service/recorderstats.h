// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qvn {

/// Live statistics of a SensorRecorder for the screens. A plain value.
struct RecorderStats
{
    int64_t beaconsInLastScan = 0; ///< beacons with a negative RSSI in the last ranging callback
    std::optional<int> strongestRSSI; ///< dBm of the strongest of those
    std::optional<QString> strongestBeacon; ///< its key "major:minor"
    int64_t scans = 0; ///< ranging callbacks since the start
    std::optional<double> gpsAccuracy; ///< metres, last fix
    int64_t steps = 0; ///< pedometer steps since the start
    double distanceM = 0; ///< pedometer distance, or steps × 0.7
    std::optional<double> relAltitude; ///< metres since the start
    std::optional<double> headingDeg; ///< true heading when valid, else magnetic
    std::optional<double> lastScanAt; ///< seconds since 1970 of the last ranging callback

    friend bool operator==(const RecorderStats &, const RecorderStats &) = default;
};

} // namespace qvn
