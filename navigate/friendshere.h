// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"
#include "core/types/profilerecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One friend who is at a place now, with the position that says so.
struct FriendHere
{
    UserDTO user;
    FriendLocation fix;
    friend bool operator==(const FriendHere &, const FriendHere &) = default;
};

/// True when a shared position's level id names the floor `level` as a caller knows it: equal
/// ignoring letter case, or, when `level` has no ".", equal (ignoring case) to the last
/// "."-part of the level id ("e" names "XY.E" and "E", "2" names "XY.2" but never "XY.12").
/// No `level` (or an empty one) or no level id: any floor. Pure.
[[nodiscard]] bool friendLevelMatches(
    const std::optional<QString> &levelId, const std::optional<QString> &level);

/// The friends who are in `building` (and on `level` by `friendLevelMatches`) now: each friend
/// of `friends` whose position in `fixes` (by user id) is visible by `friendFixVisible` at
/// `now` (at most 900 s old; dated more than 120 s ahead never) and whose building equals
/// `building` ignoring case. Newest position first; equal times keep the order of `friends`.
/// No building (or an empty one): nobody. Pure; any thread.
[[nodiscard]] QList<FriendHere> friendsHere(const std::optional<QString> &building,
    const std::optional<QString> &level, const QList<UserDTO> &friends,
    const QHash<QString, FriendLocation> &fixes, const QDateTime &now);

} // namespace qvn
