// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/avatarpose.h"
#include "core/types/campusbox.h"
#include "core/types/friendlocation.h"
#include "core/types/profilerecords.h"
#include "sharing/presence/presencestats.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The friend page's figures and texts, worked out from the friend, the shared positions, this
/// week's presence statistics and the user's groups. Pure functions; plain values.

/// The user's days paired index by index with a friend's hours, as many pairs as the shorter
/// list holds: the day and label of the user's entry, the hours of the friend's.
[[nodiscard]] QList<PresenceStats::DayHours> pairedDayHours(
    const QList<PresenceStats::DayHours> &days, const QList<double> &hours);

/// The friend's hours this week: the first ranking entry with the friend's id, else 0.
[[nodiscard]] double friendWeekHours(const PresenceStats &stats, const QString &friendId);
/// The friend's days this week; none when the friend has no per-day figures.
[[nodiscard]] QList<PresenceStats::DayHours> friendDays(const PresenceStats &stats, const QString &friendId);
/// The day with the most hours, the earlier of equal ones; none for no days.
[[nodiscard]] std::optional<PresenceStats::DayHours> longestDay(const QList<PresenceStats::DayHours> &days);
/// The user's groups holding the friend, in their order, except one named exactly "Just me".
[[nodiscard]] QList<GroupDTO> groupsTogether(const QList<GroupDTO> &groups, const QString &friendId);
/// The pose the friend's avatar takes: the position's, else idle.
[[nodiscard]] AvatarPose friendPose(const std::optional<FriendLocation> &location);

/// A position's age in words, growing with it: "12 s", then "3 min", "2 h", "1 day", "4 days"
/// (whole units, rounded down; negative ages read as 0 s).
[[nodiscard]] QString friendAgeText(double seconds);

/// The page's "Location" rows at `now`.
struct FriendLocationRows
{
    enum class State { NotSharing, Fresh, Stale };

    State state = State::NotSharing;
    QString place; ///< "Not sharing with you", "On campus · HG", "Last seen away from campus", …
    QString age; ///< "Updated 3 min ago" (fresh), "2 h ago" (stale), empty without an age
    std::optional<double> ageSeconds; ///< for the age row's ticking; none without an age

    friend bool operator==(const FriendLocationRows &, const FriendLocationRows &) = default;
};

/// Fresh while the position is at most 900 s old (as every reader of positions counts age),
/// else stale. The place follows the identity row's rule: the building, else on campus inside
/// `box` (or without a box to tell), else away from campus.
[[nodiscard]] FriendLocationRows friendLocationRows(
    const std::optional<FriendLocation> &location, const QDateTime &now, const std::optional<CampusBox> &box);

/// The page's "Stats" rows: the texts the rows show, empty where a row is left out.
struct FriendStatsRows
{
    bool chart = false; ///< the week chart shows (the friend was seen this week)
    QList<PresenceStats::DayHours> days; ///< the chart's days
    QString weekTotal; ///< "2 h 15 min", or "–" when not seen this week
    QString usualBuilding;
    QString longestDay; ///< "3 h · Tue"
    QString groups; ///< names joined with ", "

    friend bool operator==(const FriendStatsRows &, const FriendStatsRows &) = default;
};

[[nodiscard]] FriendStatsRows friendStatsRows(
    const PresenceStats &stats, const QList<GroupDTO> &groups, const QString &friendId);

} // namespace qvn
