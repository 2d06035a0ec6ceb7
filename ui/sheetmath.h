// SPDX-License-Identifier: MIT
#pragma once

#include "ui/detentheights.h"
#include "ui/paneldetent.h"

#include <QSizeF>
#include <optional>

namespace qvn {

/// Geometry of the draggable sheet: resting heights, the rubber band beyond the resting range,
/// the choice of detent on release, the tap cycle and the accessibility adjustment. Pure
/// functions over plain values, so the sheet's behaviour is testable without a view; the QML
/// sheet only binds to the results (through `SheetController`).
///
/// Heights are in logical pixels; drag offsets are positive downwards (screen coordinates),
/// velocities in pixels per second.
class SheetMath
{
public:
    /// Lower bound of the sheet: the measured header height when there is one, else the
    /// caller's collapsed height.
    static double collapsedBase(const DetentHeights &heights, std::optional<double> headerHeight);

    /// Height the sheet rests at for `detent`: collapsed = c, full = max(full, c),
    /// half = min(max(full, c), max(half, c)); so no detent rests below the header and half
    /// never rests above full.
    static double restingHeight(
        PanelDetent detent, const DetentHeights &heights, std::optional<double> headerHeight);

    /// Resistance beyond [lower, upper]: above `upper` the overshoot approaches 160 and never
    /// reaches it; below `lower` the undershoot approaches 40. Inside, x unchanged.
    static double rubberBand(double x, double lower, double upper);

    /// Displayed height: rubberBand(resting(detent) - drag) between c and full, plus bump.
    static double displayedHeight(PanelDetent detent, const DetentHeights &heights,
        std::optional<double> headerHeight, double drag, double bump);

    /// The detent whose resting height is nearest to the projected height; ties go to the
    /// lower detent (strict "<" when moving up the list).
    static PanelDetent nearestDetent(
        double projectedHeight, const DetentHeights &heights, std::optional<double> headerHeight);

    /// How far a released drag would still travel: the gesture's predicted end translation
    /// minus its current translation. A desktop pointer has no recogniser prediction, so the
    /// release velocity is projected over a quarter second.
    static double projectedTravel(double velocityY) { return velocityY * kProjectionSeconds; }
    static constexpr double kProjectionSeconds = 0.25;

    /// Outcome of letting go of a drag.
    struct Release
    {
        PanelDetent target = PanelDetent::Collapsed;
        bool goingUp = true; ///< tap-cycle direction after the release
        double releaseHeight = 0; ///< V0: displayed height at release, without the bump
        double velocity = 0; ///< upward speed, pixels per second
        double distance = 0; ///< resting height of the target minus V0
    };
    /// Release of a drag with vertical `translationY` and vertical pointer `velocityY` (both
    /// positive downwards) from `detent`; `goingUp` is the current tap-cycle direction, kept
    /// when the target equals `detent`.
    static Release release(PanelDetent detent, bool goingUp, const DetentHeights &heights,
        std::optional<double> headerHeight, double translationY, double velocityY);

    /// Tap on the header: collapsed -> half (going up), half -> full or collapsed by
    /// `goingUp`, full -> half (going down). Returns the target and the new direction.
    struct Cycle
    {
        PanelDetent target = PanelDetent::Half;
        bool goingUp = true;
    };
    static Cycle cycle(PanelDetent detent, bool goingUp);

    /// Screen-reader swipe on the grabber: increment moves one detent up, decrement one down,
    /// staying at the ends.
    static PanelDetent adjust(PanelDetent detent, bool increment);

    /// Grabber capsule size: 38 + 32 s wide, 5 - 2 s high, s = a / (1 + a), a = |drag| / 120;
    /// s = 0 under Reduce Motion.
    static QSizeF grabberSize(double drag, bool reduceMotion);

    /// Opacity of the content area: (V - c) / 80 clamped to 0...1; NaN counts as 0.
    static double contentOpacity(double displayedHeight, double collapsedBase);

    /// Whether a newly measured header height replaces the stored one: only when it differs
    /// from it (none counts as 0) by more than half a pixel.
    static bool headerHeightChanged(std::optional<double> stored, double measured);

    /// Resting heights of the titled list panel for the height it may occupy: 60,
    /// max(60, H/2), max(60, max(H - 116, H/2)).
    static DetentHeights panelHeights(double availableHeight);
};

} // namespace qvn
