// SPDX-License-Identifier: MIT
#include "profile/stats/engine/rankedfriends.h"

#include <cmath>

namespace qvn {

namespace {
// Cuts an already ordered ranking down to the few friends shown. It is a single pass without
// sorting, so the input order alone decides who gets in.
constexpr int kShown = 5;
}

QList<RankedFriend> rankedFriends(
    const QList<PresenceStats::FriendRank> &ranking, const QSet<QString> &friendIds)
{
    QList<RankedFriend> kept;
    for (const PresenceStats::FriendRank &entry : ranking) {
        if (kept.size() == kShown)
            break;
        if (!(entry.hours > 0) || !std::isfinite(entry.hours) || !friendIds.contains(entry.userId))
            continue;
        // The size is read before the append, so places run 0, 1, 2 without holes even after
        // skipped entries.
        kept.append({ entry.userId, entry.hours, int(kept.size()) });
    }
    return kept;
}

} // namespace qvn
