// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// What the guidance banner shows as the current instruction. A value; equal when all five
/// fields are.
struct GuideInstruction
{
    std::optional<QString> icon; ///< the step's icon; "arrive" once arrived
    QString text;
    std::optional<double> distanceM; ///< metres to the manoeuvre, only where worth showing
    std::optional<QString> thenText; ///< the instruction after it, as a preview
    std::optional<QString> thenIcon;

    friend bool operator==(const GuideInstruction &, const GuideInstruction &) = default;
};

} // namespace qvn
