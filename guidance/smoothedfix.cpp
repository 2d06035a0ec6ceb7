// SPDX-License-Identifier: MIT
#include "guidance/smoothedfix.h"

#include "guidance/guidelevel.h"

namespace qvn {

// Takes the values as given except the level, which is normalised first: OUT, for example, becomes
// no level.
SmoothedFix::SmoothedFix(
    GuideCoord coord, std::optional<double> heading, double accuracyM, std::optional<QString> levelId)
    : coord(coord)
    , heading(heading)
    , accuracyM(accuracyM)
    , levelId(GuideLevel::normalize(levelId))
{
}

} // namespace qvn
