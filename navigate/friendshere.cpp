// SPDX-License-Identifier: MIT
#include "navigate/friendshere.h"

#include <algorithm>

namespace qvn {

// Selects the friends whose visible position lies in a building, optionally on one floor, and
// lists them newest first. Each friend's position is looked up by user id and must pass the
// visibility, building and floor checks in turn before both are copied into the result.
bool friendLevelMatches(const std::optional<QString> &levelId, const std::optional<QString> &level)
{
    if (!level || level->isEmpty() || !levelId)
        return true;
    if (levelId->compare(*level, Qt::CaseInsensitive) == 0)
        return true;
    if (level->contains(QLatin1Char('.')))
        return false;
    // Section -1 is the text after the last dot, so "XY.12" yields "12"; an id without a dot comes
    // back whole.
    const QString last = levelId->section(QLatin1Char('.'), -1);
    return last.compare(*level, Qt::CaseInsensitive) == 0;
}

QList<FriendHere> friendsHere(const std::optional<QString> &building, const std::optional<QString> &level,
    const QList<UserDTO> &friends, const QHash<QString, FriendLocation> &fixes, const QDateTime &now)
{
    QList<FriendHere> here;
    if (!building || building->isEmpty())
        return here;
    for (const UserDTO &user : friends) {
        const auto it = fixes.constFind(user.id);
        if (it == fixes.cend() || !friendFixVisible(it->timestamp, now))
            continue;
        if (!it->building || it->building->compare(*building, Qt::CaseInsensitive) != 0)
            continue;
        if (!friendLevelMatches(it->levelId, level))
            continue;
        here.append(FriendHere { user, *it });
    }
    // The comparator sees only timestamps, so the sort must be stable to keep ties in order.
    std::stable_sort(here.begin(), here.end(),
        [](const FriendHere &a, const FriendHere &b) { return a.fix.timestamp > b.fix.timestamp; });
    return here;
}

} // namespace qvn
