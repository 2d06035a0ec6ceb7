// SPDX-License-Identifier: MIT
#pragma once

#include "motion/engine/motioncapturekind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One mark to set during a replayed recording.
struct TimedMark
{
    double t = 0; ///< seconds since 1970 on the trace's clock
    QString label;
    std::optional<QString> level;
};

/// The marks a rider would set, read from a generated trace: its beacon records' "activity"
/// ("lift" or "stairs" while on the way) and its altimeter records. A lift ride gives
/// "doors_closed" on entering the lift, "moving" when the altitude starts to change,
/// "stopped" when it reaches the level it keeps, "arrived" (with `toLevel`) on leaving; a
/// stair climb gives "arrived" on leaving the stairs. Nothing when the trace has no such part.
[[nodiscard]] QList<TimedMark> activityMarks(
    const QByteArray &traceNdjson, MotionCaptureKind kind, const QString &toLevel);

} // namespace qvn
