// SPDX-License-Identifier: MIT
#include "shell/launch/lockupfilltable.h"

#include "ui/pinpaths.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Turns a fill level into the height of a liquid surface that holds that share of a shape's area.
// `build` sums row widths from the bottom up and inverts the running area into 101 heights.
// `surfaceY` interpolates between those heights, and `brand` keeps one table built from the brand
// outline.
constexpr int kRows = 141;
constexpr double kRowStep = 0.2;

// Width of the outline along the row at `y`, by bisection of the half-width about x 16.
double rowWidth(const QPainterPath &outline, double y)
{
    if (!outline.contains(QPointF(16, y)))
        return 0;
    double lo = 0, hi = 6, mid = 3;
    if (outline.contains(QPointF(10, y))) {
        lo = 6;
        hi = 12;
        mid = 9;
    }
    // Ten halvings of a range 6 wide leave less than 0.006. Only the left side is probed and then
    // doubled, so the outline must be symmetric about x 16.
    for (int step = 0; step < 10; ++step) {
        if (outline.contains(QPointF(16 - mid, y)))
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return outline.contains(QPointF(16 - mid, y)) ? 2 * mid : 2 * lo;
}

} // namespace

LockupFillTable::Table LockupFillTable::build(const QPainterPath &outline)
{
    QPainterPath inside = outline;
    inside.setFillRule(Qt::WindingFill);
    std::array<double, kRows + 1> cumulative {};
    for (int i = 0; i < kRows; ++i)
        cumulative[i + 1] = cumulative[i] + rowWidth(inside, 30 - kRowStep * i) * kRowStep;
    const double total = std::max(cumulative[kRows], 0.001);

    Table table {};
    int r = 0;
    for (int j = 0; j <= 100; ++j) {
        const double target = total * j / 100;
        while (r < kRows - 1 && cumulative[r + 1] < target)
            ++r;
        const double step = std::max(cumulative[r + 1] - cumulative[r], 0.0001);
        const double frac = std::clamp((target - cumulative[r]) / step, 0.0, 1.0);
        // Each row is the middle of a band 0.2 high, so the first band starts at 30.1 and the last
        // ends at 1.9.
        table[j] = 30.1 - kRowStep * (r + frac);
    }
    return table;
}

const LockupFillTable::Table &LockupFillTable::brand()
{
    static const Table table = build(PinPaths::outline());
    return table;
}

double LockupFillTable::surfaceY(const Table &table, double level)
{
    const double x = std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0) * 100;
    const int i = int(std::floor(x));
    // Level 1 gives i = 100, where interpolating would read entry 101, past the end.
    if (i >= 100)
        return table[100];
    return table[i] + (x - i) * (table[i + 1] - table[i]);
}

} // namespace qvn
