// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// A vertical movement the user is on or is about to take.
struct GuideLevelChange
{
    GuideLevelChange() = default;
    /// Stores the level normalised (see `GuideLevel::normalize`).
    GuideLevelChange(QString kind, std::optional<QString> toLevelId, double distanceM);

    QString kind; ///< "lift" (also for elevators), "stairs" or "escalator"
    std::optional<QString> toLevelId; ///< the level the movement arrives on; absent outdoors
    double distanceM = 0; ///< metres until the movement starts; 0 while on it

    friend bool operator==(const GuideLevelChange &, const GuideLevelChange &) = default;
};

} // namespace qvn
