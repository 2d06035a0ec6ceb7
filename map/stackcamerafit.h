// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"
#include "platform/vectormap/vectormaptypes.h"

#include <QSizeF>
#include <optional>

namespace qvn {

/// The floor stack's camera: tilted 55° towards the building's main axis, zoomed so that the
/// footprint's span across and its depth plus the stack's height upwards fit between the
/// content insets (top 150, left 56, bottom the covered height + 140, right 76), zoom 15.5 to 20.
/// Pure function.
struct StackCameraFit
{
    static constexpr double kPitch = 55;

    struct Fit
    {
        vectormap::VectorInsets inset;
        vectormap::VectorCamera camera;
    };

    /// The content inset the fit is sized for: top 150, left 56, bottom `bottomInset` + 140
    /// (a non-finite bottom inset counts as 0), right 76.
    [[nodiscard]] static vectormap::VectorInsets insetFor(double bottomInset);

    /// Nothing for an empty footprint or stack, a view of 80 × 120 points or less, or scales
    /// that are not positive. `metresPerPoint` is the view's at the footprint's centre latitude
    /// and `zoom`; `direction` is the heading used when the footprint has no main axis.
    [[nodiscard]] static std::optional<Fit> fit(const NavRing &footprint, const QList<NavFloorSlab> &slabs,
        double bottomInset, QSizeF viewSize, double zoom, double metresPerPoint, double direction);
};

} // namespace qvn
