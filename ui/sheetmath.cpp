// SPDX-License-Identifier: MIT
#include "ui/sheetmath.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Computes where a draggable sheet rests, how it follows a drag and where it goes on release,
// without keeping state. Display, detent choice and release build on the same collapsed base and
// resting heights, so they agree on the limits. `displayedHeight` and `release` bend a drag with
// the same band, so letting go changes the height by no more than the bump.
double SheetMath::collapsedBase(const DetentHeights &heights, std::optional<double> headerHeight)
{
    return headerHeight.value_or(heights.collapsed);
}

double SheetMath::restingHeight(
    PanelDetent detent, const DetentHeights &heights, std::optional<double> headerHeight)
{
    const double c = collapsedBase(heights, headerHeight);
    const double full = std::max(heights.full, c);
    switch (detent) {
    case PanelDetent::Collapsed:
        return c;
    case PanelDetent::Half:
        // A tall header lifts half: with c = 350, half = 300 and full = 600, collapsed and half
        // both rest at 350.
        return std::min(full, std::max(heights.half, c));
    case PanelDetent::Full:
        return full;
    }
    return c;
}

double SheetMath::rubberBand(double x, double lower, double upper)
{
    // The sheet first follows at 0.45 of the drag, then less and less: 160 past `upper` adds 160 *
    // (1 - 1 / 1.45), about 50.
    if (x > upper)
        return upper + 160.0 * (1.0 - 1.0 / (0.45 * (x - upper) / 160.0 + 1.0));
    if (x < lower)
        return lower - 40.0 * (1.0 - 1.0 / (0.45 * (lower - x) / 40.0 + 1.0));
    return x;
}

double SheetMath::displayedHeight(PanelDetent detent, const DetentHeights &heights,
    std::optional<double> headerHeight, double drag, double bump)
{
    const double c = collapsedBase(heights, headerHeight);
    const double full = restingHeight(PanelDetent::Full, heights, headerHeight);
    // The bump is added after the band, so it is not damped and can carry the sheet past either
    // limit.
    return rubberBand(restingHeight(detent, heights, headerHeight) - drag, c, full) + bump;
}

PanelDetent SheetMath::nearestDetent(
    double projected, const DetentHeights &heights, std::optional<double> headerHeight)
{
    PanelDetent best = PanelDetent::Collapsed;
    double bestDistance = std::abs(restingHeight(best, heights, headerHeight) - projected);
    for (PanelDetent d : { PanelDetent::Half, PanelDetent::Full }) {
        const double distance = std::abs(restingHeight(d, heights, headerHeight) - projected);
        if (distance < bestDistance) { // strict: ties stay with the lower detent
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

SheetMath::Release SheetMath::release(PanelDetent detent, bool goingUp, const DetentHeights &heights,
    std::optional<double> headerHeight, double translationY, double velocityY)
{
    // The -4 below undoes `kProjectionSeconds` (1 / 0.25) and turns the sign upward, so the two
    // must change together.
    const double travel = projectedTravel(velocityY);
    const double cur = restingHeight(detent, heights, headerHeight);
    // From half at 300, a translation of -100 and a travel of -200 project to 600, so a full
    // height of 600 wins.
    const double projected = cur - (translationY + travel);

    Release r;
    r.target = nearestDetent(projected, heights, headerHeight);
    // Relies on the detents being numbered from lowest to highest.
    r.goingUp = r.target == detent ? goingUp : static_cast<int>(r.target) > static_cast<int>(detent);
    const double c = collapsedBase(heights, headerHeight);
    const double full = restingHeight(PanelDetent::Full, heights, headerHeight);
    r.releaseHeight = rubberBand(cur - translationY, c, full);
    // Predicted end location minus current location is the remaining travel.
    r.velocity = -4.0 * travel;
    r.distance = restingHeight(r.target, heights, headerHeight) - r.releaseHeight;
    return r;
}

SheetMath::Cycle SheetMath::cycle(PanelDetent detent, bool goingUp)
{
    switch (detent) {
    case PanelDetent::Collapsed:
        return { PanelDetent::Half, true };
    case PanelDetent::Half:
        // Half keeps the direction, which makes repeated taps run collapsed, half, full, half,
        // collapsed.
        return { goingUp ? PanelDetent::Full : PanelDetent::Collapsed, goingUp };
    case PanelDetent::Full:
        return { PanelDetent::Half, false };
    }
    return { detent, goingUp };
}

PanelDetent SheetMath::adjust(PanelDetent detent, bool increment)
{
    if (increment)
        return detent == PanelDetent::Collapsed ? PanelDetent::Half : PanelDetent::Full;
    return detent == PanelDetent::Full ? PanelDetent::Half : PanelDetent::Collapsed;
}

QSizeF SheetMath::grabberSize(double drag, bool reduceMotion)
{
    double s = 0;
    // An infinite drag would turn a / (1 + a) into NaN, so it counts as none. A drag of 120 gives
    // s = 0.5 and a 54 by 4 capsule.
    if (!reduceMotion && std::isfinite(drag)) {
        const double a = std::abs(drag) / 120.0;
        s = a / (1.0 + a);
    }
    return { 38.0 + 32.0 * s, 5.0 - 2.0 * s };
}

double SheetMath::contentOpacity(double displayedHeight, double collapsedBase)
{
    const double o = (displayedHeight - collapsedBase) / 80.0;
    // The clamp would let NaN through, since comparisons with it are false.
    if (std::isnan(o))
        return 0;
    return std::clamp(o, 0.0, 1.0);
}

bool SheetMath::headerHeightChanged(std::optional<double> stored, double measured)
{
    if (!std::isfinite(measured))
        return false;
    return std::abs(measured - stored.value_or(0.0)) > 0.5;
}

DetentHeights SheetMath::panelHeights(double H)
{
    if (!std::isfinite(H))
        H = 0;
    // H = 800 gives 60, 400 and 684. Below H = 232 the H / 2 term exceeds H - 116, so half and
    // full coincide.
    return { 60.0, std::max(60.0, 0.5 * H), std::max(60.0, std::max(H - 116.0, 0.5 * H)) };
}

} // namespace qvn
