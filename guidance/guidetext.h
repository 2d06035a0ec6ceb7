// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// Texts the instruction banner formats on its own.
struct GuideText
{
    /// The step text without a trailing ", <digits> m" distance; other texts unchanged.
    static QString maneuver(const QString &text);
    /// A distance in metres as short words: "now" below 3 m, 5-m steps below 100 m ("5 m" at
    /// least), 10-m steps while they stay below 1000 m, else kilometres with one decimal
    /// ("1.0 km", also for 995 m; a value that is not a number gives "nan km"). Numbers in the
    /// default locale's form, words through `tr` (context "GuideText").
    static QString distance(double metres);
};

} // namespace qvn
