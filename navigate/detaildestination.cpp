// SPDX-License-Identifier: MIT
#include "navigate/detaildestination.h"

#include <cmath>

namespace qvn {

namespace {

// Turns a selected room, search hit, canteen or friend's shared position into either a guidance
// destination or a single map point. Both entry points test the selection in the same order (unit,
// place, canteen) and fall back to the friend's position, so they draw on the same source for the
// same input. Each coordinate pair passes through one check that drops the whole pair when either
// number is unusable. A destination keeps its titles and ids without a point, whereas the point
// function then returns nothing.
std::optional<NavLonLat> usablePoint(std::optional<double> lon, std::optional<double> lat)
{
    // The finite test is needed beside the range test: NaN > 180 is false, so a NaN would
    // otherwise pass. The limits are inclusive, so 180 and -90 are accepted and 180.1 is not.
    if (!lon || !lat || !std::isfinite(*lon) || !std::isfinite(*lat) || std::abs(*lon) > 180
        || std::abs(*lat) > 90)
        return std::nullopt;
    return NavLonLat { *lon, *lat };
}

void setPoint(Destination &destination, const std::optional<NavLonLat> &point)
{
    // Without a point both fields stay as the destination was built, so they are set together or
    // not at all.
    if (!point)
        return;
    destination.lon = point->lon;
    destination.lat = point->lat;
}

Destination unitDestination(const NavSelection::Unit &unit)
{
    const NavFeature &feature = unit.feature;
    Destination destination;
    // Only an absent code or name falls through to the next choice; one that is present but empty
    // is used as the title.
    destination.title = feature.code.value_or(feature.name.value_or(QStringLiteral("Room")));
    destination.subtitle = unit.building;
    destination.roomId = feature.id;
    destination.roomCode = feature.code;
    destination.building = unit.building;
    destination.levelId = unit.levelId;
    const auto centre = feature.center();
    setPoint(destination, centre ? usablePoint(centre->lon, centre->lat) : std::nullopt);
    return destination;
}

Destination placeDestination(const SearchHitDTO &hit)
{
    // The comparison is case-sensitive, and any type other than exactly "room" files the id as a
    // poiId.
    const bool room = hit.type == QStringLiteral("room");
    Destination destination;
    destination.title = hit.title;
    destination.subtitle = hit.subtitle;
    if (room) {
        destination.roomId = hit.id;
        destination.roomCode = hit.title;
    } else {
        destination.poiId = hit.id;
    }
    destination.building = hit.building;
    destination.levelId = hit.levelId;
    setPoint(destination, usablePoint(hit.lon, hit.lat));
    return destination;
}

Destination canteenDestination(const CanteenDTO &canteen)
{
    Destination destination;
    destination.title = canteen.name;
    destination.subtitle = canteen.building;
    destination.poiId = canteen.id;
    destination.building = canteen.building;
    destination.levelId = canteen.level;
    setPoint(destination, usablePoint(canteen.lon, canteen.lat));
    return destination;
}

Destination friendDestination(const FriendLocation &fix, const QString &name)
{
    Destination destination;
    destination.title = name.isEmpty() ? QStringLiteral("Friend") : name;
    destination.subtitle = fix.building;
    destination.roomId = fix.roomId;
    destination.building = fix.building;
    destination.levelId = fix.levelId;
    setPoint(destination, usablePoint(fix.lon, fix.lat));
    return destination;
}

} // namespace

std::optional<Destination> detailDestination(
    const NavSelection &selection, const std::optional<FriendLocation> &fix, const QString &friendName)
{
    if (const auto *unit = selection.asUnit())
        return unitDestination(*unit);
    if (const auto *hit = selection.asPlace())
        return placeDestination(*hit);
    if (const auto *canteen = selection.asCanteen())
        return canteenDestination(*canteen);
    // The friend's position counts only once the selection is none of the three kinds above; a fix
    // passed along with a room is ignored.
    if (!fix)
        return std::nullopt;
    return friendDestination(*fix, friendName);
}

std::optional<NavLonLat> detailLookAroundPoint(
    const NavSelection &selection, const std::optional<FriendLocation> &fix)
{
    if (const auto *unit = selection.asUnit()) {
        const auto centre = unit->feature.center();
        return centre ? usablePoint(centre->lon, centre->lat) : std::nullopt;
    }
    if (const auto *hit = selection.asPlace())
        return usablePoint(hit->lon, hit->lat);
    if (const auto *canteen = selection.asCanteen())
        return usablePoint(canteen->lon, canteen->lat);
    return fix ? usablePoint(fix->lon, fix->lat) : std::nullopt;
}

} // namespace qvn
