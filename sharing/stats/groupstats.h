// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/lunchrecords.h"
#include "core/types/profilerecords.h"
#include "sharing/presence/presencestats.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A friend group's figures for its detail screen: lunches decided together, the favourite
/// canteen, this week's top five on campus, the group's hours per weekday and its usual
/// building. Members count only through what they share with the signed-in user (the presence
/// statistics' friend figures); nothing is sent or stored. A plain value.
struct GroupStats
{
    struct Rank
    {
        QString userId;
        double hours = 0;
        friend bool operator==(const Rank &, const Rank &) = default;
    };

    int lunches = 0;
    std::optional<QString> favouriteCanteen;
    QList<Rank> weekRanking; ///< at most 5, most hours first, ties by user id
    QList<double> week; ///< 7 hours, Monday first: the user's own plus the members'
    QList<QString> dayLabels;
    std::optional<QString> usualBuilding;

    friend bool operator==(const GroupStats &, const GroupStats &) = default;

    /// The group's figures from its decided lunches, the signed-in user's presence statistics
    /// and that user's id (none when signed out). Pure; linear in its inputs.
    [[nodiscard]] static GroupStats compute(const GroupDTO &group, const QList<FoodLunchDTO> &lunches,
        const PresenceStats &stats, const std::optional<QString> &myId);
};

} // namespace qvn
