// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidecoord.h"

#include <QString>
#include <optional>

namespace qvn {

/// A position as the screen shows it: coordinate, optional heading (degrees from north),
/// accuracy radius (metres) and level.
struct SmoothedFix
{
    SmoothedFix() = default;
    /// Stores the level normalised (see `GuideLevel::normalize`).
    SmoothedFix(
        GuideCoord coord, std::optional<double> heading, double accuracyM, std::optional<QString> levelId);

    GuideCoord coord;
    std::optional<double> heading;
    double accuracyM = 0;
    std::optional<QString> levelId;

    friend bool operator==(const SmoothedFix &, const SmoothedFix &) = default;
};

} // namespace qvn
