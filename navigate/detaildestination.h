// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"
#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "navigate/navselection.h"

#include <QString>
#include <optional>

namespace qvn {

/// Where "Guide me there" on a place's detail sheet leads, by the kind of selection:
/// - a room: titled by its code, else its name, else "Room"; the selection's building as
///   subtitle and building, the room's id, code and level, its representative point;
/// - a search place: the hit's texts; its id as `roomId` for a "room" hit (whose title is then
///   the room code), else as `poiId`;
/// - a canteen: name, building, level and point, its id as `poiId`;
/// - a friend: `friendName` (empty: "Friend") and the friend's shared position (`fix`); no
///   destination without one.
/// Coordinates that are not finite or off the globe are left out. Pure; any thread.
[[nodiscard]] std::optional<Destination> detailDestination(
    const NavSelection &selection, const std::optional<FriendLocation> &fix, const QString &friendName);

/// The point Look Around opens at for the selection: the room's representative point, the
/// hit's or the canteen's point when both coordinates are there, the friend's shared
/// position; none otherwise (and none for numbers off the globe). Degrees. Pure.
[[nodiscard]] std::optional<NavLonLat> detailLookAroundPoint(
    const NavSelection &selection, const std::optional<FriendLocation> &fix);

} // namespace qvn
