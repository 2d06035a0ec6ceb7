// SPDX-License-Identifier: MIT
#include "guidance/guidestep.h"

#include "guidance/guidelevel.h"

namespace qvn {

// Normalises the level, so steps given "OUT" or no level compare equal if the rest matches;
// distances are stored unchecked.
GuideStep::GuideStep(QString text, std::optional<QString> levelId, std::optional<double> distanceM,
    std::optional<double> startM, std::optional<QString> icon)
    : text(std::move(text))
    , levelId(GuideLevel::normalize(levelId))
    , distanceM(distanceM)
    , startM(startM)
    , icon(std::move(icon))
{
}

} // namespace qvn
