// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencesample.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <utility>

namespace qvn {

/// The figures the profile and the social screens show from the presence log: this week's hours
/// (weeks run Monday 00:00 to Sunday 24:00 in the statistics zone, Europe/Zurich), the most
/// visited building and room, the longest day, the streak of campus days and how long each
/// friend was seen this week. Each sample stands for one minute; friends count in distinct
/// clock minutes (whole minutes since 1970 UTC) with at least one sighting. A plain value.
struct PresenceStats
{
    struct DayHours
    {
        QDateTime day; ///< 00:00 of the day in the statistics zone
        QString label; ///< "Mon" … "Sun"
        double hours = 0;
        friend bool operator==(const DayHours &, const DayHours &) = default;
    };
    struct FriendRank
    {
        QString userId;
        double hours = 0;
        friend bool operator==(const FriendRank &, const FriendRank &) = default;
    };
    struct LongestDay
    {
        QDateTime day;
        double hours = 0;
        friend bool operator==(const LongestDay &, const LongestDay &) = default;
    };

    double weekHours = 0; ///< this week's samples / 60, up to now
    QList<DayHours> perWeekday; ///< seven entries, Monday first
    std::optional<QString> mostVisitedBuilding; ///< over the whole log
    std::optional<QString> mostVisitedRoom; ///< over the whole log
    std::optional<LongestDay> longestDay; ///< over the whole log; the earliest of equal days
    int streakDays = 0; ///< days in a row with a sample, ending today (or yesterday)
    QList<FriendRank> friendRanking; ///< friends seen this week, most hours first, ties by id
    QMap<QString, QList<double>> friendPerWeekday; ///< seven hours per friend, Monday first
    QMap<QString, QString> friendTopBuilding; ///< building seen most this week, per friend

    friend bool operator==(const PresenceStats &, const PresenceStats &) = default;

    /// The statistics of a log at `now`. Samples and sightings dated after `now` are left out
    /// of this week's figures (samples still count for the whole-log figures). Day starts are
    /// worked out once per call and samples bucketed by search, so the cost is one time-zone
    /// conversion per day, not per sample. Pure; leaves its inputs unchanged; thread-safe.
    [[nodiscard]] static PresenceStats compute(
        const QList<PresenceSample> &samples, const QList<FriendSighting> &sightings, const QDateTime &now);
    /// As above in another zone (for tests of the zone rules).
    [[nodiscard]] static PresenceStats compute(const QList<PresenceSample> &samples,
        const QList<FriendSighting> &sightings, const QDateTime &now, const QTimeZone &zone);

    /// The entry with the highest count, equal counts going to the key that sorts first
    /// (whatever the map's order); nothing for an empty map.
    [[nodiscard]] static std::optional<std::pair<QString, int>> topEntry(const QHash<QString, int> &counts);
};

} // namespace qvn
