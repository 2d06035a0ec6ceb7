// SPDX-License-Identifier: MIT
#include "sharing/stats/friendsoncampus.h"

#include <QStringList>
#include <algorithm>

namespace qvn {

// Decides which friends are on campus at a given moment and words the result as one line.
// `onCampusNow` puts each friend's latest position through `isOnCampusNow` and sorts what is left
// by time; `namesLine` keeps the order it is given, so with that list it names the three newest
// positions. Nothing is stored between calls: the time and the campus box come from the caller.
bool isOnCampusNow(const FriendLocation &location, const QDateTime &now, const std::optional<CampusBox> &box)
{
    return friendFixVisible(location.timestamp, now)
        && !campusPlace(location.lon, location.lat, location.building, box).isAway();
}

QList<OnCampusEntry> onCampusNow(const QList<UserDTO> &friends,
    const QHash<QString, FriendLocation> &locations, const QDateTime &now,
    const std::optional<CampusBox> &box)
{
    QList<OnCampusEntry> entries;
    for (const UserDTO &user : friends) {
        const auto found = locations.constFind(user.id);
        // A friend who has no position in the map is left out; a position whose user is not in
        // `friends` is never looked at.
        if (found == locations.cend())
            continue;
        if (isOnCampusNow(found.value(), now, box))
            entries.append({ user, found.value() });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const OnCampusEntry &a, const OnCampusEntry &b) {
        return a.location.timestamp > b.location.timestamp;
    });
    return entries;
}

QString namesLine(const QList<OnCampusEntry> &entries)
{
    constexpr qsizetype kNamed = 3;
    QStringList parts;
    for (qsizetype i = 0; i < std::min(kNamed, entries.size()); ++i) {
        const OnCampusEntry &entry = entries[i];
        // A building that is missing and one that is an empty text both read "campus".
        const std::optional<QString> &building = entry.location.building;
        const QString place = building && !building->isEmpty() ? *building : QStringLiteral("campus");
        parts.append(entry.user.shownName() + QStringLiteral(" in ") + place);
    }
    if (entries.size() > kNamed)
        parts.append(QStringLiteral("%1 more").arg(entries.size() - kNamed));
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace qvn
