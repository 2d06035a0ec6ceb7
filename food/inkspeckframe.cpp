// SPDX-License-Identifier: MIT
#include "food/inkspeckframe.h"

#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Computes one frame of specks bursting from the centre of an area while t runs from 0 to 1. Each
// speck adds a larger rectangle and a small dot further out at the same angle, two shapes per
// speck. The result depends on the arguments alone, so a seed repeats its pattern.
constexpr int kSpecks = 5;

/// A repeatable pseudo-random value in [0, 1) for an integer.
double hash(qint64 m)
{
    const double x = std::sin(double(m) * 12.9898) * 43758.5453;
    return x - std::floor(x);
}

} // namespace

InkSpeckFrame inkSpecks(double width, double height, double t, int seed)
{
    InkSpeckFrame frame;
    // Written as a negation so that a NaN also gives the empty frame.
    if (!(t > 0.001 && t < 0.999))
        return frame;
    const qint64 base = qint64(seed) * 73;
    const double cx = width / 2;
    const double cy = height / 2;
    const double fade = 1 - t;
    // Fast at first, then slowing: at t = 0.5 the specks have covered 0.75 of their way.
    const double spread = 1 - fade * fade;
    const double size = 1 - 0.45 * t;
    frame.opacity = fade;
    for (int i = 0; i < kSpecks; ++i) {
        // Each speck strays at most 0.6 of its 72° sector, so neighbours stay at least 28.8°
        // apart.
        const double angle = (i + 0.6 * hash(base + 311 + 127 * i)) / kSpecks * 2 * std::numbers::pi;
        const double r = (52 + 26 * hash(base + 622 + 127 * i)) * spread;
        const double k = (2.2 + 2.6 * hash(base + 933 + 127 * i)) * size;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double x = cx + 1.25 * r * c;
        const double y = cy + 0.7 * r * s;
        frame.shapes[frame.count++] = QRectF(x - k, y - 0.8 * k, 2 * k, 1.6 * k);
        const double dot = 0.45 * k;
        const double dx = cx + (1.25 * r + 7) * c;
        const double dy = cy + (0.7 * r + 4) * s;
        frame.shapes[frame.count++] = QRectF(dx - dot, dy - dot, 2 * dot, 2 * dot);
    }
    return frame;
}

} // namespace qvn
