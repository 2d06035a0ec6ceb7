// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>
#include <array>

namespace qvn {

/// Heights of a flat liquid surface in the brand pin, so that equal steps of a fill level add
/// equal amounts of liquid. Entry j is the surface height (design units, y down) that fills j %
/// of the pin's area; entry 0 is 30.1, just below the tip. Pure, QtGui for the inside tests.
class LockupFillTable
{
public:
    using Table = std::array<double, 101>;

    /// The table of `outline` (design units): 141 rows 0.2 apart from y 30 up to 2, each row's
    /// width found by bisection about x 16 with non-zero inside tests, then the cumulative area
    /// inverted. An outline with no or very thin rows still gives 101 finite, non-increasing
    /// entries.
    static Table build(const QPainterPath &outline);
    /// The table of the brand pin, built on first use and kept for the life of the process.
    static const Table &brand();

    /// The surface height for `level` (limited to 0...1), interpolated between entries.
    static double surfaceY(const Table &table, double level);
};

} // namespace qvn
