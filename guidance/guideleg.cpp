// SPDX-License-Identifier: MIT
#include "guidance/guideleg.h"

#include "guidance/guidelevel.h"

namespace qvn {

// Builds a route leg with its level normalised and tells vertical connections from level ones by
// their kind.
GuideLeg::GuideLeg(std::optional<QString> levelId, QString kind, std::vector<GuideCoord> coords)
    : levelId(GuideLevel::normalize(levelId))
    , kind(std::move(kind))
    , coords(std::move(coords))
{
}

bool GuideLeg::isVerticalKind(const QString &kind)
{
    // Matching is case-sensitive, so "Stairs" or an empty kind counts as not vertical.
    return kind == QLatin1String("lift") || kind == QLatin1String("elevator")
        || kind == QLatin1String("stairs") || kind == QLatin1String("escalator");
}

} // namespace qvn
