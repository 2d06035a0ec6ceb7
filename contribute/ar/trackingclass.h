// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"

#include <QString>

namespace qvn {

/// A frame's tracking as the walk records it: state code (0 not available, 1 limited,
/// 2 normal), reason code (1 initializing, 2 fast motion, 3 too few features, 4 relocalizing,
/// 9 any other limit, else 0) and the text shown to the walker. Pure.
struct TrackingClass
{
    int state = 0;
    int reason = 0;
    QString text;

    [[nodiscard]] bool normal() const { return state == 2; }
    [[nodiscard]] bool available() const { return state >= 1; }
};

[[nodiscard]] TrackingClass classifyTracking(ArTrackingState state, ArTrackingReason reason);

} // namespace qvn
