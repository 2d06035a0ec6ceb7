// SPDX-License-Identifier: MIT
#include "tools/presence/presencejson.h"

#include "core/types/serverdate.h"

#include <QJsonArray>

namespace qvn {

namespace {

// Converts the finished statistics records into QJsonObject trees, without computing or rounding
// anything itself. Each public function builds its nested arrays and maps first and then returns
// one object made of them and the plain fields. The two helpers serve both functions, so absent
// texts and number lists look the same in either result.
QJsonValue optionalText(const std::optional<QString> &text)
{
    // Null, not Undefined: QJsonObject drops a key whose value is Undefined, while a null keeps
    // the key visible to the reader.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonArray numbers(const QList<double> &values)
{
    QJsonArray out;
    for (double value : values)
        out.append(value);
    return out;
}

} // namespace

QJsonObject presenceStatsJson(const PresenceStats &stats)
{
    QJsonArray perWeekday;
    for (const PresenceStats::DayHours &day : stats.perWeekday)
        perWeekday.append(QJsonObject {
            { "day", iso8601String(day.day) }, { "label", day.label }, { "hours", day.hours } });
    QJsonArray ranking;
    // An array, because the position in it is the rank; the record's order is kept and nothing is
    // sorted here.
    for (const PresenceStats::FriendRank &rank : stats.friendRanking)
        ranking.append(QJsonObject { { "userId", rank.userId }, { "hours", rank.hours } });
    QJsonObject friendPerWeekday;
    // Map keys become JSON member names, and each value becomes that key's array of numbers.
    for (auto it = stats.friendPerWeekday.cbegin(); it != stats.friendPerWeekday.cend(); ++it)
        friendPerWeekday.insert(it.key(), numbers(it.value()));
    QJsonObject friendTopBuilding;
    for (auto it = stats.friendTopBuilding.cbegin(); it != stats.friendTopBuilding.cend(); ++it)
        friendTopBuilding.insert(it.key(), it.value());
    // Both branches are wrapped in QJsonValue to give the conditional one type.
    const QJsonValue longestDay = stats.longestDay
        ? QJsonValue(QJsonObject {
            { "day", iso8601String(stats.longestDay->day) }, { "hours", stats.longestDay->hours } })
        : QJsonValue(QJsonValue::Null);
    return {
        { "weekHours", stats.weekHours },
        { "perWeekday", perWeekday },
        { "mostVisitedBuilding", optionalText(stats.mostVisitedBuilding) },
        { "mostVisitedRoom", optionalText(stats.mostVisitedRoom) },
        { "longestDay", longestDay },
        { "streakDays", stats.streakDays },
        { "friendRanking", ranking },
        { "friendPerWeekday", friendPerWeekday },
        { "friendTopBuilding", friendTopBuilding },
    };
}

QJsonObject groupStatsJson(const GroupStats &stats)
{
    QJsonArray ranking;
    for (const GroupStats::Rank &rank : stats.weekRanking)
        ranking.append(QJsonObject { { "userId", rank.userId }, { "hours", rank.hours } });
    return {
        { "lunches", stats.lunches },
        { "favouriteCanteen", optionalText(stats.favouriteCanteen) },
        { "weekRanking", ranking },
        { "week", numbers(stats.week) },
        { "dayLabels", QJsonArray::fromStringList(stats.dayLabels) },
        { "usualBuilding", optionalText(stats.usualBuilding) },
    };
}

} // namespace qvn
