// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"
#include "core/types/profilerecords.h"
#include "map/navfriendinfo.h"

#include <QDateTime>
#include <optional>

namespace qvn {

/// What a friend marker shows of a user: the name (display name when present and not empty,
/// else the user name; "Friend" for a user the app does not know), the avatar, the pose of the
/// friend's shared fix (idle without one or with an unknown pose) and whether that fix is live:
/// its age by `friendFixAge` at most 60 s, so a fix dated far ahead is never live. Pure.
class NavFriendDetails
{
public:
    static constexpr double kLiveSeconds = 60;

    [[nodiscard]] static NavFriendInfo details(
        const std::optional<UserDTO> &user, const std::optional<FriendLocation> &fix, const QDateTime &now);
    /// The details used when the map has no way to look friends up.
    [[nodiscard]] static NavFriendInfo unknown();
};

} // namespace qvn
