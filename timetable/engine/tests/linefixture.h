// SPDX-License-Identifier: MIT
#pragma once

// Building recognised lines for the timetable reading tests in screen terms: left edge, top
// (growing downwards), width and height, all normalised; the box is stored the recogniser's
// way, origin at the lower left.

#include "timetable/engine/timetableocrsteps.h"

namespace qvn::timetable::testing {

inline TimetableOCR::Line line(const QString &text, double left, double top, double width = 0.12,
    double height = 0.012, double confidence = 0.9)
{
    return { text, confidence, QRectF(left, 1 - top - height, width, height) };
}

/// A kept line with its geometry, for the steps that take placed lines.
inline TimetableOCR::Placed placed(
    const QString &text, double left, double top, double width = 0.12, double height = 0.012, int index = 0)
{
    return *TimetableOCR::place(line(text, left, top, width, height), index);
}

} // namespace qvn::timetable::testing
