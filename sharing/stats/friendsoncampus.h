// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusplace.h"
#include "core/types/friendlocation.h"
#include "core/types/profilerecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A friend on campus now, with their latest shared position.
struct OnCampusEntry
{
    UserDTO user;
    FriendLocation location;
    friend bool operator==(const OnCampusEntry &, const OnCampusEntry &) = default;
};

/// Whether a shared position puts its friend on campus now: visible (`friendFixVisible`: at most
/// 900 s old, clock skew allowed) and on campus (`campusPlace` not away). The one rule of every
/// "on campus now" count, so the group cards never contradict the friends-on-campus card.
[[nodiscard]] bool isOnCampusNow(
    const FriendLocation &location, const QDateTime &now, const std::optional<CampusBox> &box);

/// The friends on campus now: those whose latest position is visible (`friendFixVisible`: at
/// most 900 s old, clock skew allowed) and lies on campus (`campusPlace` not away: a friend
/// sharing from home is not "on campus"). Newest position first; equal times keep the order
/// of `friends`. `locations` is keyed by user id.
[[nodiscard]] QList<OnCampusEntry> onCampusNow(const QList<UserDTO> &friends,
    const QHash<QString, FriendLocation> &locations, const QDateTime &now,
    const std::optional<CampusBox> &box);

/// One line of names and places for the first three entries, then how many more:
/// "Ada in HG · Ben in campus · Cleo in CAB · 2 more".
[[nodiscard]] QString namesLine(const QList<OnCampusEntry> &entries);

} // namespace qvn
