// SPDX-License-Identifier: MIT
#include "sharing/stats/groupstats.h"

#include <QSet>
#include <algorithm>

namespace qvn {

namespace {

// Works out a group's figures from its lunches and the signed-in user's presence statistics.
// `compute` first reduces the group to the ids of the other members; the ranking, the week and the
// usual building then take a friend's figures only when the id is in that set, while the user's
// own come from separate fields of the statistics. Taking the user out of the set first keeps them
// from counting twice. The favourite canteen depends on the lunches alone.
constexpr qsizetype kRankedMembers = 5;

// One vote per lunch. A lunch without a result or a canteen name casts none, though `compute`
// still counts it in `lunches`; with no votes at all there is no favourite.
std::optional<QString> favouriteCanteenOf(const QList<FoodLunchDTO> &lunches)
{
    QHash<QString, int> counts;
    for (const FoodLunchDTO &lunch : lunches) {
        if (lunch.result && lunch.result->canteenName && !lunch.result->canteenName->isEmpty())
            ++counts[*lunch.result->canteenName];
    }
    const auto top = PresenceStats::topEntry(counts);
    return top ? std::optional<QString>(top->first) : std::nullopt;
}

// The other members: the group's member ids (or its members' ids), without the signed-in user.
QSet<QString> otherMembers(const GroupDTO &group, const std::optional<QString> &myId)
{
    QSet<QString> members;
    if (!group.memberIds.isEmpty()) {
        for (const QString &id : group.memberIds)
            members.insert(id);
    } else {
        for (const UserDTO &member : group.members)
            members.insert(member.id);
    }
    members.remove(myId.value_or(QString()));
    return members;
}

QList<GroupStats::Rank> ranking(
    const PresenceStats &stats, const QSet<QString> &members, const std::optional<QString> &myId)
{
    QList<GroupStats::Rank> ranks;
    for (const PresenceStats::FriendRank &friendRank : stats.friendRanking) {
        if (members.contains(friendRank.userId) && friendRank.hours > 0)
            ranks.append({ friendRank.userId, friendRank.hours });
    }
    // The user joins before the sort and the cut, so they compete for the five places like the
    // members and can push one out.
    if (myId && stats.weekHours > 0)
        ranks.append({ *myId, stats.weekHours });
    // The id decides between equal hours because `std::sort` keeps no order among equals; without
    // it, who is cut at fifth place could depend on the input order.
    std::sort(ranks.begin(), ranks.end(), [](const GroupStats::Rank &a, const GroupStats::Rank &b) {
        return a.hours != b.hours ? a.hours > b.hours : a.userId < b.userId;
    });
    if (ranks.size() > kRankedMembers)
        ranks.resize(kRankedMembers);
    return ranks;
}

QList<double> weekTotals(const PresenceStats &stats, const QSet<QString> &members)
{
    QList<double> week(7, 0.0);
    // The user's own hours count only when there are exactly seven days; otherwise the week starts
    // from zeros and holds the members' hours alone.
    if (stats.perWeekday.size() == 7) {
        for (qsizetype i = 0; i < 7; ++i)
            week[i] = stats.perWeekday[i].hours;
    }
    for (auto it = stats.friendPerWeekday.cbegin(); it != stats.friendPerWeekday.cend(); ++it) {
        if (!members.contains(it.key()))
            continue;
        // A shorter list adds to the first days only, and values past the seventh are ignored, so
        // no index leaves `week`.
        for (qsizetype i = 0; i < std::min<qsizetype>(7, it.value().size()); ++i)
            week[i] += it.value()[i];
    }
    return week;
}

std::optional<QString> usualBuildingOf(const PresenceStats &stats, const QSet<QString> &members)
{
    // Each person has one vote, however many hours they spent there. The user votes only with
    // hours this week, so a building alone is not enough.
    QHash<QString, int> votes;
    if (stats.weekHours > 0 && stats.mostVisitedBuilding)
        ++votes[*stats.mostVisitedBuilding];
    for (auto it = stats.friendTopBuilding.cbegin(); it != stats.friendTopBuilding.cend(); ++it) {
        if (members.contains(it.key()))
            ++votes[it.value()];
    }
    const auto top = PresenceStats::topEntry(votes);
    return top ? std::optional<QString>(top->first) : std::nullopt;
}

} // namespace

GroupStats GroupStats::compute(const GroupDTO &group, const QList<FoodLunchDTO> &lunches,
    const PresenceStats &stats, const std::optional<QString> &myId)
{
    const QSet<QString> members = otherMembers(group, myId);
    GroupStats result;
    result.lunches = int(lunches.size());
    result.favouriteCanteen = favouriteCanteenOf(lunches);
    result.weekRanking = ranking(stats, members, myId);
    result.week = weekTotals(stats, members);
    for (const PresenceStats::DayHours &day : stats.perWeekday)
        result.dayLabels.append(day.label);
    result.usualBuilding = usualBuildingOf(stats, members);
    return result;
}

} // namespace qvn
