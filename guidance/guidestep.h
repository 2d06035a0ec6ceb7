// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// One instruction of a route as guidance reads it.
struct GuideStep
{
    GuideStep() = default;
    /// Stores the level normalised (see `GuideLevel::normalize`).
    explicit GuideStep(QString text, std::optional<QString> levelId = std::nullopt,
        std::optional<double> distanceM = std::nullopt, std::optional<double> startM = std::nullopt,
        std::optional<QString> icon = std::nullopt);

    QString text;
    std::optional<QString> levelId;
    std::optional<double> distanceM; ///< length of the step, metres
    std::optional<double> startM; ///< start distance along the route, metres
    std::optional<QString> icon; ///< symbolic instruction kind ("lift", "stairs-up", "arrive", …)

    friend bool operator==(const GuideStep &, const GuideStep &) = default;
};

} // namespace qvn
