// SPDX-License-Identifier: MIT
#include "socials/rules/groupdetailrules.h"

#include "socials/rules/grouppresence.h"

namespace qvn {

// Derives the group page's lunch texts from plain lunch records. pastLunchRows assembles the
// history rows, taking the vote sentence from lunchVoteText and the outcome word from
// lunchResultLabel, while the other functions pick today's lunch and word who is already at a
// place. Missing data comes back as an empty optional or empty text.
std::optional<QString> todayLunchId(const QList<FoodLunchDTO> &lunches, const QString &dayText)
{
    for (const FoodLunchDTO &lunch : lunches) {
        if (lunch.date && *lunch.date == dayText)
            return lunch.id;
    }
    return std::nullopt;
}

QString namesNearSentence(const QList<QString> &names)
{
    if (names.isEmpty())
        return {};
    // A lone "You" takes the plural verb, so it is excluded here.
    const bool one = names.size() == 1 && names.first() != u"You";
    return GroupPresence::joinedNames(names) + (one ? QStringLiteral(" is") : QStringLiteral(" are"))
        + QStringLiteral(" already there");
}

std::optional<QString> lunchVoteText(const FoodLunchDTO &lunch, qsizetype groupMemberCount)
{
    const qsizetype members = lunch.memberIds.isEmpty() ? groupMemberCount : lunch.memberIds.size();
    const qsizetype yes = lunch.yesUserIds.size();
    if (members >= 1)
        return QStringLiteral("%1 of %2 said yes to this canteen").arg(yes).arg(members);
    if (yes > 0)
        return QStringLiteral("%1 said yes to this canteen").arg(yes);
    return std::nullopt;
}

std::optional<QString> lunchResultLabel(const FoodLunchDTO &lunch)
{
    // An empty kind equals neither text below, so a lunch without a result gets no label.
    const std::optional<QString> kind = lunch.result ? lunch.result->kind : std::nullopt;
    if (kind == u"match")
        return QStringLiteral("Match");
    if (kind == u"compromise")
        return QStringLiteral("Compromise");
    return std::nullopt;
}

QList<PastLunchRow> pastLunchRows(const QList<FoodLunchDTO> &decided, qsizetype groupMemberCount,
    const UserLookup &lookup, const std::function<std::optional<QString>(const FoodLunchDTO &)> &dayLabel)
{
    QList<PastLunchRow> rows;
    // `first` needs a length within the list, hence the minimum: 3 lunches give 3 rows, 8 give 5.
    for (const FoodLunchDTO &lunch : decided.first(std::min(decided.size(), kPastLunchRows))) {
        PastLunchRow row;
        row.lunchId = lunch.id;
        row.canteenName = lunch.result ? lunch.result->canteenName.value_or(QString()) : QString();
        row.dayLabel = dayLabel ? dayLabel(lunch) : std::nullopt;
        for (const QString &id : lunch.yesUserIds) {
            // Counts voters already found, so unknown ids take up no place: with six yes ids and
            // the first two unknown, the last four appear.
            if (row.yesVoters.size() == kPastLunchVoters)
                break;
            if (const std::optional<UserDTO> user = lookup ? lookup(id) : std::nullopt)
                row.yesVoters.append(*user);
        }
        row.voteText = lunchVoteText(lunch, groupMemberCount);
        row.resultLabel = lunchResultLabel(lunch);
        // Must be read before the append, while `rows` is empty only for the first row.
        row.dividerAbove = !rows.isEmpty();
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace qvn
