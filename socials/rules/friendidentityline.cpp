// SPDX-License-Identifier: MIT
#include "socials/rules/friendidentityline.h"

#include "core/types/campusplace.h"

namespace qvn {

// Builds the text of a user's identity row. friendIdentityLine fills the name and handle first,
// returns just those when no live position exists, and otherwise takes the place wording from
// friendPlaceText. Both work from their arguments alone, the current time included, so equal
// inputs give equal rows.
QString friendPlaceText(const FriendLocation &location, const std::optional<CampusBox> &box)
{
    const CampusPlace place = campusPlace(location.lon, location.lat, location.building, box);
    switch (place.kind) {
    case CampusPlace::Kind::Building:
        return place.building;
    case CampusPlace::Kind::OnCampus:
        return QStringLiteral("On campus");
    case CampusPlace::Kind::Away:
        break;
    }
    // Without a campus box nothing tells home from campus; the kinder guess stays.
    return box ? QStringLiteral("Away from campus") : QStringLiteral("On campus");
}

FriendIdentityLine friendIdentityLine(const UserDTO &user, const std::optional<FriendLocation> &location,
    const QDateTime &now, const std::optional<CampusBox> &box)
{
    FriendIdentityLine line;
    line.name = user.displayName && !user.displayName->isEmpty() ? *user.displayName : user.username;
    line.handle = u'@' + user.username;
    // Set before the early returns, so a row without a live position still has a second line.
    line.secondLine = line.handle;
    if (!location)
        return line;
    const std::optional<double> age = friendFixAge(location->timestamp, now);
    // An age of exactly the limit still counts as live.
    if (!age || *age > kFriendFixVisibleSeconds)
        return line;
    line.live = true;
    line.place = friendPlaceText(*location, box);
    line.secondLine = line.handle + QStringLiteral(" \u00B7 ") + line.place;
    return line;
}

} // namespace qvn
