// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"

#include <QString>
#include <optional>

namespace qvn {

/// The corridor lane diagram of the stop card: a cross-section of the corridor seen from
/// behind the walker, `stripWidth` points wide, with the walls 4 points wide at both edges, the
/// lane to keep as a band 0.8 m wide with a centre line, and the walker's dot where the camera
/// measured both walls. Inputs are metres; every position is in points from the strip's
/// leading edge (band, line and dot: their leading edges).
///
/// Values from the server and the camera are sanitised first: a corridor width or lane offset
/// that is not finite counts as absent (3.0 m and 1.0 m, as the stop card defaults them); a wall
/// distance that is not finite counts as unmeasured. Pure functions; any thread.
struct LaneDiagram
{
    Lane lane = Lane::middle;
    double widthM = 3.0;
    double offsetM = 1.0;
    std::optional<double> wallLeft; ///< metres from the walker to the left wall
    std::optional<double> wallRight;

    /// The diagram of these values with non-finite ones replaced as described above.
    [[nodiscard]] static LaneDiagram make(Lane lane, double widthM, double offsetM,
        std::optional<double> wallLeft, std::optional<double> wallRight);

    /// max(stripWidth − 8, 1): the floor between the walls.
    [[nodiscard]] static double innerWidth(double stripWidth);
    /// `widthM`, or 0.5 when it is 0.5 or less: the width the strip is scaled to.
    [[nodiscard]] double scaleWidth() const;
    /// Metres from the left wall to the lane's centre.
    [[nodiscard]] double laneMetres() const;
    /// The lane's centre, points.
    [[nodiscard]] double laneX(double stripWidth) const;
    [[nodiscard]] double bandWidth(double stripWidth) const;
    [[nodiscard]] double bandLeft(double stripWidth) const;
    [[nodiscard]] double lineLeft(double stripWidth) const { return laneX(stripWidth) - 1; }
    /// The dot's leading edge when both walls are measured and more than 0.5 m apart in sum.
    [[nodiscard]] std::optional<double> dotLeft(double stripWidth) const;

    /// "%.0f m wide".
    [[nodiscard]] QString widthText() const;
    /// The measured distances, with " ✓" when the walker keeps the lane; none unless both
    /// walls are measured.
    [[nodiscard]] std::optional<QString> distanceText() const;
    /// The lane's instruction, then ". " and the distance text when there is one.
    [[nodiscard]] QString accessibilityLabel() const;
};

} // namespace qvn
