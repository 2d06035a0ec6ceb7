// SPDX-License-Identifier: MIT
#include "socials/rules/frienddetailrules.h"

#include "sharing/stats/campushourstext.h"
#include "socials/rules/friendidentityline.h"

#include <QStringList>
#include <cmath>

namespace qvn {

// Works out the friend page's rows from plain values, without state. Small helpers pick the
// friend's hours, days, shared groups and age text, and two builders combine them:
// friendLocationRows() for where the friend is, friendStatsRows() for the week. Missing data
// becomes an empty value, a zero or a fixed text rather than an error.
QList<PresenceStats::DayHours> pairedDayHours(
    const QList<PresenceStats::DayHours> &days, const QList<double> &hours)
{
    QList<PresenceStats::DayHours> paired;
    const qsizetype count = std::min(days.size(), hours.size());
    paired.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        paired.append({ days.at(i).day, days.at(i).label, hours.at(i) });
    return paired;
}

double friendWeekHours(const PresenceStats &stats, const QString &friendId)
{
    for (const PresenceStats::FriendRank &rank : stats.friendRanking)
        if (rank.userId == friendId)
            return rank.hours;
    return 0;
}

QList<PresenceStats::DayHours> friendDays(const PresenceStats &stats, const QString &friendId)
{
    // value() gives an empty list for an unknown friend, so the pairing yields no days.
    return pairedDayHours(stats.perWeekday, stats.friendPerWeekday.value(friendId));
}

std::optional<PresenceStats::DayHours> longestDay(const QList<PresenceStats::DayHours> &days)
{
    std::optional<PresenceStats::DayHours> best;
    for (const PresenceStats::DayHours &day : days)
        if (!best || day.hours > best->hours) // a later day only wins with strictly more
            best = day;
    return best;
}

QList<GroupDTO> groupsTogether(const QList<GroupDTO> &groups, const QString &friendId)
{
    QList<GroupDTO> kept;
    // The name is matched exactly, letter case included.
    for (const GroupDTO &group : groups)
        if (group.name != u"Just me" && group.effectiveMemberIds().contains(friendId))
            kept.append(group);
    return kept;
}

AvatarPose friendPose(const std::optional<FriendLocation> &location)
{
    return location ? avatarPoseOrIdle(location->poseId) : AvatarPose::idle;
}

QString friendAgeText(double seconds)
{
    // NaN, infinite and negative ages all become 0 here, before the conversion to an integer,
    // which is undefined for the first two.
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    // Integer division drops the rest: 3599 s reads "59 min", 5400 s reads "1 h" and 172799 s
    // still "1 day".
    if (s < 3600)
        return QStringLiteral("%1 min").arg(s / 60);
    if (s < 86400)
        return QStringLiteral("%1 h").arg(s / 3600);
    const qint64 days = s / 86400;
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

FriendLocationRows friendLocationRows(
    const std::optional<FriendLocation> &location, const QDateTime &now, const std::optional<CampusBox> &box)
{
    FriendLocationRows rows;
    // The state keeps its default, NotSharing, and both age fields stay empty.
    if (!location) {
        rows.place = QStringLiteral("Not sharing with you");
        return rows;
    }
    rows.ageSeconds = friendFixAge(location->timestamp, now);
    const QString place = friendPlaceText(*location, box);
    const bool building = location->building && !location->building->isEmpty();
    // A position without an age cannot count as fresh; it falls through to the stale rows, which
    // then leave the age text empty.
    if (rows.ageSeconds && *rows.ageSeconds <= kFriendFixVisibleSeconds) {
        rows.state = FriendLocationRows::State::Fresh;
        rows.place = building ? QStringLiteral("On campus \u00B7 ") + place : place;
        rows.age = QStringLiteral("Updated ") + friendAgeText(*rows.ageSeconds) + QStringLiteral(" ago");
        return rows;
    }
    rows.state = FriendLocationRows::State::Stale;
    // A building's name keeps its capitals; any other place text is lower-cased because it
    // continues the sentence.
    rows.place = QStringLiteral("Last seen ") + (building ? place : place.toLower());
    if (rows.ageSeconds)
        rows.age = friendAgeText(*rows.ageSeconds) + QStringLiteral(" ago");
    return rows;
}

FriendStatsRows friendStatsRows(
    const PresenceStats &stats, const QList<GroupDTO> &groups, const QString &friendId)
{
    FriendStatsRows rows;
    const double week = friendWeekHours(stats, friendId);
    // The chart and the total hang on the friend's ranking entry, not on the days: with no entry
    // the week is 0, the chart is off and the total shows a dash, even if per-day hours exist.
    rows.chart = week > 0;
    rows.days = friendDays(stats, friendId);
    rows.weekTotal = week > 0 ? formatCampusHours(week) : QStringLiteral("\u2013");
    rows.usualBuilding = stats.friendTopBuilding.value(friendId);
    // A week of zero hours still has a longest day, so the hours are checked too and the row stays
    // empty.
    if (const auto longest = longestDay(rows.days); longest && longest->hours > 0)
        rows.longestDay = formatCampusHours(longest->hours) + QStringLiteral(" \u00B7 ") + longest->label;
    QStringList names;
    // The order of the user's groups carries over into the joined names; with no shared group the
    // text is empty.
    for (const GroupDTO &group : groupsTogether(groups, friendId))
        names.append(group.name);
    rows.groups = names.join(QStringLiteral(", "));
    return rows;
}

} // namespace qvn
