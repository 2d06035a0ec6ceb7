// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencestats.h"
#include "sharing/stats/groupstats.h"
#include "sharing/stats/memberlabel.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// What the group page's statistics section shows, from the group's figures and the signed-in
/// user's own presence statistics. A plain value.
struct GroupStatsView
{
    struct Tile
    {
        QString value;
        QString label;
        QString symbol;
        friend bool operator==(const Tile &, const Tile &) = default;
    };
    struct LeaderRow
    {
        int place = 0; ///< 1 for the first
        QString userId;
        QString label; ///< "You", the shown name, or "Member"
        QString hours; ///< as formatCampusHours writes them
        friend bool operator==(const LeaderRow &, const LeaderRow &) = default;
    };

    bool shown = false; ///< only with lunches together or someone ranked
    /// The user's days with the group's hours, when any of the group's days has hours.
    QList<PresenceStats::DayHours> bars;
    QList<Tile> tiles; ///< four: lunches, favourite canteen, usual building, top member
    int streakDays = 0; ///< the user's own streak; 0: no streak row
    QList<PresenceStats::DayHours> streakWeek; ///< the user's own days, for the streak row
    QList<LeaderRow> leaderboard;

    friend bool operator==(const GroupStatsView &, const GroupStatsView &) = default;
};

/// The section from the group's figures, the user's statistics, the user's id and the users
/// the app knows. Missing figures read "–".
[[nodiscard]] GroupStatsView groupStatsView(const GroupStats &group, const PresenceStats &mine,
    const std::optional<QString> &myId, const UserLookup &lookup);

/// The stand-in line of the streak row: "1-day streak", "12-day streak".
[[nodiscard]] QString streakLine(int days);

} // namespace qvn
