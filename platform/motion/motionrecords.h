// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <cstdint>
#include <optional>

namespace qvn {

/// One device-motion sample. Vectors in the device frame.
struct DeviceMotionSample
{
    double t = 0; ///< seconds since boot (the source's uptime clock)
    double qx = 0, qy = 0, qz = 0, qw = 1; ///< attitude quaternion
    double userX = 0, userY = 0, userZ = 0; ///< user acceleration, g
    double gravityX = 0, gravityY = 0, gravityZ = -1; ///< gravity, g
    double magX = 0, magY = 0, magZ = 0; ///< calibrated magnetic field, microtesla
    int magneticAccuracy = -1; ///< -1 uncalibrated, 0 low, 1 medium, 2 high
    friend bool operator==(const DeviceMotionSample &, const DeviceMotionSample &) = default;
};

/// One altimeter sample.
struct AltitudeSample
{
    double t = 0; ///< seconds since boot
    double relativeAltitude = 0; ///< metres since altimeter updates started
    double pressureKPa = 0; ///< kilopascal
    friend bool operator==(const AltitudeSample &, const AltitudeSample &) = default;
};

/// One pedometer update: totals since pedometer updates started.
struct PedometerSample
{
    double endTime = 0; ///< end of the reported interval, seconds since 1970
    int64_t steps = 0;
    std::optional<double> distanceM; ///< metres, when the platform measures it
    std::optional<int> floorsAscended;
    std::optional<int> floorsDescended;
    /// Steps per second now, when the platform reports it (the machine's and the replay's
    /// sources do not).
    std::optional<double> cadence;
    friend bool operator==(const PedometerSample &, const PedometerSample &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::DeviceMotionSample)
Q_DECLARE_METATYPE(qvn::AltitudeSample)
Q_DECLARE_METATYPE(qvn::PedometerSample)
