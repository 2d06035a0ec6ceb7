// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencestats.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qvn {

/// A friend in the "who stayed longest" block, with their place (0 for the first).
struct RankedFriend
{
    QString userId;
    double hours = 0;
    int place = 0;
    friend bool operator==(const RankedFriend &, const RankedFriend &) = default;
};

/// At most the first five of `ranking` (already ordered, most hours first; equal hours keep
/// their order) that have hours above 0 and are still among `friendIds`. Skipped entries take
/// no place. Pure.
[[nodiscard]] QList<RankedFriend> rankedFriends(
    const QList<PresenceStats::FriendRank> &ranking, const QSet<QString> &friendIds);

} // namespace qvn
