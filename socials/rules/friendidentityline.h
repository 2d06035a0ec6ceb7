// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "core/types/friendlocation.h"
#include "core/types/profilerecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn {

/// What the compact row that identifies a user shows: the shown name, and under it "@username",
/// followed by " · " and the place while the user's shared position is live. A plain value.
struct FriendIdentityLine
{
    QString name; ///< `displayName` when it has a character (spaces count), else `username`
    QString handle; ///< "@" + username
    bool live = false; ///< the second line carries the live dot and the place
    QString place; ///< empty unless `live`
    QString secondLine; ///< `handle`, or `handle` + " · " + `place` when live

    friend bool operator==(const FriendIdentityLine &, const FriendIdentityLine &) = default;
};

/// Where a live friend is as the row words it: the building when the position names one (an
/// empty name counts as none), else "On campus" inside `box` or without a box to tell, else
/// "Away from campus".
[[nodiscard]] QString friendPlaceText(const FriendLocation &location, const std::optional<CampusBox> &box);

/// The row's texts at `now`. A position counts as live while `friendFixAge` gives it an age of
/// at most 900 s (one dated a little ahead, within the clock-skew tolerance, included); a stale
/// position reads exactly like none. Decided when called: the row keeps no timer.
[[nodiscard]] FriendIdentityLine friendIdentityLine(const UserDTO &user,
    const std::optional<FriendLocation> &location, const QDateTime &now, const std::optional<CampusBox> &box);

} // namespace qvn
