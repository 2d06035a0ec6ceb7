// SPDX-License-Identifier: MIT
#include "guidance/guidelevel.h"

namespace qvn {

// Folds absent, "" and "OUT" into nullopt so outdoor levels compare equal; other ids pass
// unchanged.
std::optional<QString> GuideLevel::normalize(const std::optional<QString> &levelId)
{
    if (!levelId || levelId->isEmpty() || *levelId == QLatin1String("OUT"))
        return std::nullopt;
    return levelId;
}

} // namespace qvn
