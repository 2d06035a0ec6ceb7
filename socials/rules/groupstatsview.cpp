// SPDX-License-Identifier: MIT
#include "socials/rules/groupstatsview.h"

#include "sharing/stats/campushourstext.h"
#include "socials/rules/frienddetailrules.h"

#include <algorithm>

namespace qvn {

namespace {

// Turns a group's figures and the user's own presence statistics into values ready to show, in one
// pass and with no state kept. The first test decides whether there is anything to show; if not,
// the view goes back with its defaults. Otherwise bars, tiles, streak and leaderboard are filled
// in, and a tile without a figure gets the dash held here.
const QString kMissing = QStringLiteral("\u2013");

} // namespace

GroupStatsView groupStatsView(const GroupStats &group, const PresenceStats &mine,
    const std::optional<QString> &myId, const UserLookup &lookup)
{
    GroupStatsView view;
    view.shown = group.lunches > 0 || !group.weekRanking.isEmpty();
    if (!view.shown)
        return view;
    // A week of zeros leaves `bars` empty; a single day above 0 is enough.
    if (std::any_of(group.week.cbegin(), group.week.cend(), [](double hours) { return hours > 0; }))
        view.bars = pairedDayHours(mine.perWeekday, group.week);
    // `shown` can hold through lunches alone, so the ranking may still be empty here, and first()
    // must not be called on an empty list.
    const QString top = group.weekRanking.isEmpty()
        ? kMissing
        : memberLabel(group.weekRanking.first().userId, myId, lookup);
    view.tiles = {
        { QString::number(group.lunches),
            group.lunches == 1 ? QStringLiteral("lunch together") : QStringLiteral("lunches together"),
            QStringLiteral("fork.knife") },
        { group.favouriteCanteen.value_or(kMissing), QStringLiteral("favourite canteen"),
            QStringLiteral("star.fill") },
        { group.usualBuilding.value_or(kMissing), QStringLiteral("usual building"),
            QStringLiteral("mappin.and.ellipse") },
        { top, QStringLiteral("top member this week"), QStringLiteral("trophy.fill") },
    };
    if (mine.streakDays >= 1) {
        view.streakDays = mine.streakDays;
        view.streakWeek = mine.perWeekday;
    }
    // Places follow list position, so two members with 3 h each still get 1 and 2.
    int place = 0;
    for (const GroupStats::Rank &rank : group.weekRanking)
        view.leaderboard.append(
            { ++place, rank.userId, memberLabel(rank.userId, myId, lookup), formatCampusHours(rank.hours) });
    return view;
}

QString streakLine(int days)
{
    return QStringLiteral("%1-day streak").arg(days);
}

} // namespace qvn
