// SPDX-License-Identifier: MIT
#include "ui/kitmath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

// Computes colours, phases and sizes for animations from the arguments alone, with no stored
// state, so the same time gives the same picture. The pulse and ink-reveal functions build on one
// another, while the blot functions share one index range.
QColor KitMath::brightness(const QColor &color, double delta)
{
    const QColor c = color.toRgb();
    auto ch = [delta](float v) { return std::clamp(double(v) + delta, 0.0, 1.0); };
    return QColor::fromRgbF(float(ch(c.redF())), float(ch(c.greenF())), float(ch(c.blueF())), c.alphaF());
}

double KitMath::livePulsePhase(double t)
{
    if (!std::isfinite(t))
        return 0;
    // `fmod` keeps the sign of `t`: -0.6 stays -0.6 and is moved to 1.2, the same point of the
    // cycle.
    double c = std::fmod(t, 1.8);
    if (c < 0)
        c += 1.8;
    // Fast at first, then slowing: t = 0.9 gives d = 0.5 and a phase of 0.75.
    const double d = 1 - c / 1.8;
    return 1 - d * d;
}

double KitMath::breath(double t, bool reduceMotion)
{
    if (reduceMotion || !std::isfinite(t))
        return 0.5;
    return (1 - std::cos(2 * std::numbers::pi * t / 3)) * 0.5;
}

double KitMath::snoreProgress(double t, int index, bool reduceMotion)
{
    if (reduceMotion)
        return index / 3.0 + 0.15;
    if (!std::isfinite(t))
        return 0;
    // Letters run a third of a cycle apart: t = 1.8 with index 2 gives 1.167, so 0.167.
    const double v = t / 3.6 + index / 3.0;
    return v - std::trunc(v);
}

QPointF KitMath::snoreOffset(double p)
{
    // The sine is 0 at both ends, so the path runs from (0, 0) to (8, -26).
    return { 8 * p + 2 * std::sin(2 * std::numbers::pi * p), -26 * p };
}

double KitMath::snoreOpacity(double p, bool reduceMotion)
{
    return reduceMotion ? 0.8 : std::sin(std::numbers::pi * p);
}

double KitMath::inkRevealRadius(double width, double height)
{
    return 1.1 * std::sqrt(width * width + height * height);
}

double KitMath::inkRevealDiameter(double width, double height, double progress)
{
    return 2 * inkRevealRadius(width, height) * progress + 1;
}

double KitMath::inkRevealEndRadius(double width, double height, double progress)
{
    return std::max(inkRevealRadius(width, height) * progress, 1.0);
}

namespace {
constexpr int kBlotX[] = { 0, 9, -11, 6, -4 };
constexpr int kBlotY[] = { 0, -7, 4, 9, -10 };
} // namespace

QSizeF KitMath::blotFrame(int i)
{
    if (i < 0 || i > 4)
        return {};
    return { 18.0 + 7 * i, 18.0 + 6 * i };
}

double KitMath::blotDiameter(int i)
{
    if (i < 0 || i > 4)
        return 0;
    return 18.0 + 6 * i;
}

QPointF KitMath::blotOffset(int i)
{
    // Guards the reads of the five-entry tables.
    if (i < 0 || i > 4)
        return {};
    return { double(kBlotX[i]), double(kBlotY[i]) };
}

} // namespace qvn

#include "moc_kitmath.cpp"
