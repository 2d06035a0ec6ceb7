// SPDX-License-Identifier: MIT
#include "map/navfrienddetails.h"

namespace qvn {

// Builds a friend marker's details in layers: the fallback record first, then whatever a known
// user and a shared fix can replace.
NavFriendInfo NavFriendDetails::unknown()
{
    NavFriendInfo info;
    info.name = QStringLiteral("Friend");
    return info;
}

NavFriendInfo NavFriendDetails::details(
    const std::optional<UserDTO> &user, const std::optional<FriendLocation> &fix, const QDateTime &now)
{
    NavFriendInfo info = unknown();
    if (user) {
        info.name = user->shownName();
        info.avatar = user->avatar;
    }
    if (fix) {
        info.pose = avatarPoseOrIdle(fix->poseId);
        const std::optional<double> age = friendFixAge(fix->timestamp, now);
        // No age gives false; an age of exactly 60 s still counts as live.
        info.live = age && *age <= kLiveSeconds;
    }
    return info;
}

} // namespace qvn
