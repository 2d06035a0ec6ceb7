// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidecoord.h"

#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// One piece of a route on one level, or one vertical connection (lift, stairs, …).
struct GuideLeg
{
    GuideLeg() = default;
    /// Stores the level normalised (see `GuideLevel::normalize`).
    GuideLeg(std::optional<QString> levelId, QString kind, std::vector<GuideCoord> coords);

    std::optional<QString> levelId; ///< absent outdoors
    QString kind;
    std::vector<GuideCoord> coords;

    /// True for exactly "lift", "elevator", "stairs" and "escalator".
    static bool isVerticalKind(const QString &kind);
    bool isVertical() const { return isVerticalKind(kind); }

    friend bool operator==(const GuideLeg &, const GuideLeg &) = default;
};

} // namespace qvn
