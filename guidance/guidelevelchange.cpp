// SPDX-License-Identifier: MIT
#include "guidance/guidelevelchange.h"

#include "guidance/guidelevel.h"

namespace qvn {

// Passes the level through normalize while storing it, so a movement given "OUT" equals one given
// no level.
GuideLevelChange::GuideLevelChange(QString kind, std::optional<QString> toLevelId, double distanceM)
    : kind(std::move(kind))
    , toLevelId(GuideLevel::normalize(toLevelId))
    , distanceM(distanceM)
{
}

} // namespace qvn
