// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMetaType>

namespace qvn {

/// One beacon as a ranging batch lists it. A plain value; safe to copy between threads.
struct RangedBeacon
{
    enum class Proximity { Unknown = 0, Immediate = 1, Near = 2, Far = 3 };

    int major = 0;
    int minor = 0;
    /// Received strength in whole dBm; 0 when the batch holds no measurement of it.
    int rssi = 0;
    /// Estimated distance in metres; negative when unknown.
    double accuracy = -1;
    Proximity proximity = Proximity::Unknown;

    friend bool operator==(const RangedBeacon &, const RangedBeacon &) = default;
};

/// One ranging callback: every beacon heard since the previous batch (possibly none), and the
/// time the batch was taken, in seconds since 1970 on the layer's clock.
struct RangingBatch
{
    double t = 0;
    QList<RangedBeacon> beacons;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::RangedBeacon)
Q_DECLARE_METATYPE(qvn::RangingBatch)
