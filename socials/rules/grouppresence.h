// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "core/types/friendlocation.h"
#include "core/types/lunchrecords.h"
#include "core/types/placerecords.h"
#include "sharing/stats/memberlabel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// Who of a group is around right now and where, who is already at the canteen the group
/// agreed on, and where the group usually lands for lunch. Pure functions over plain inputs;
/// nothing is stored, so a later call at a later `now` may count fewer members.
struct GroupPresence
{
    /// Members with a fresh position and a name, sharing one building (none: on campus without
    /// a building).
    struct Place
    {
        std::optional<QString> building;
        QList<QString> names; ///< short names, "You" first, the others by code point
        friend bool operator==(const Place &, const Place &) = default;
    };

    /// What the figures are worked out from.
    struct Inputs
    {
        QList<QString> memberIds; ///< the group's, in its order; repeats allowed
        QHash<QString, FriendLocation> positions; ///< by user id, the own one included (see withOwnPosition)
        std::optional<QString> myId; ///< the signed-in user, named "You"
        UserLookup lookup; ///< users the app knows; may be empty
        QDateTime now;
        std::optional<CampusBox> box; ///< the campus, for positions without a building
    };

    int here = 0; ///< distinct members with a fresh position on campus
    int total = 0; ///< distinct members
    QList<Place> places; ///< most names first, then by building ("~" for none)

    friend bool operator==(const GroupPresence &, const GroupPresence &) = default;

    /// The friends' latest positions with the user's own one put under `myId` (replacing a
    /// friend entry of that id).
    [[nodiscard]] static QHash<QString, FriendLocation> withOwnPosition(
        QHash<QString, FriendLocation> friends, const QString &myId, FriendLocation own);

    /// None for fewer than two distinct members. A member counts in `here` when their position
    /// is visible (`friendFixVisible`) and not away from campus (`campusPlace`), whoever sent
    /// it; a counted member without a name (unknown user) is listed in no place.
    [[nodiscard]] static std::optional<GroupPresence> compute(const Inputs &inputs);

    /// "Ann and Ben in A, Cy on campus"; none without places.
    [[nodiscard]] std::optional<QString> summary() const;

    /// Short names of the members at the canteen, in name order: a fresh position in the
    /// canteen's building (ignoring case) when both name one, else within 80 m of the canteen's
    /// point; no campus test. Empty without a canteen.
    [[nodiscard]] static QList<QString> namesNear(
        const std::optional<CanteenDTO> &canteen, const Inputs &inputs);

    /// "" / "Ann" / "Ann and Ben" / "You, Ann and Ben".
    [[nodiscard]] static QString joinedNames(const QList<QString> &names);

    /// "This crew lands on X 3 times out of 5." or "No favourite yet: 3 different canteens in the
    /// last 5 lunches."; none below five decided lunches. Half of the lunches is enough for a
    /// favourite; equal counts go to the name first by code point.
    [[nodiscard]] static std::optional<QString> lunchVerdict(const QList<FoodLunchDTO> &lunches);

    /// The member's first name: "You" for `myId`, else the first word of the user's shown name,
    /// else empty (unknown user).
    [[nodiscard]] static QString shortName(const QString &id, const Inputs &inputs);

    /// Code point order (not UTF-16 units, not the locale's): names and buildings sort by it.
    [[nodiscard]] static bool codePointLess(const QString &a, const QString &b);
};

} // namespace qvn
