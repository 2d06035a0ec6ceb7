// SPDX-License-Identifier: MIT
#include "sharing/stats/memberlabel.h"

namespace qvn {

// Picks the name for one leaderboard row; the signed-in user is checked first, so "You" needs no
// lookup and wins over any name it would find.
QString memberLabel(const QString &id, const std::optional<QString> &myId, const UserLookup &lookup)
{
    if (myId && *myId == id)
        return QStringLiteral("You");
    if (lookup) {
        if (const std::optional<UserDTO> user = lookup(id))
            return user->shownName();
    }
    return QStringLiteral("Member");
}

} // namespace qvn
