// SPDX-License-Identifier: MIT
#include "socials/rules/groupcardrules.h"

#include "sharing/stats/friendsoncampus.h"

#include <QStringList>
#include <algorithm>

namespace qvn {

// Turns group records into the values and texts that group cards and the group page's header
// display. groupCards ties the parts together: for each group it resolves the members to user
// records, then has the smaller functions work out the count, the member line, the on-campus
// number and the spoken label. Nothing is kept between calls, and results follow the order of the
// input lists.
QList<GroupDTO> visibleGroups(
    const QList<GroupDTO> &groups, const QSet<QString> &soloIds, const QString &meId)
{
    QList<GroupDTO> shown;
    QSet<QString> seen;
    for (const GroupDTO &group : groups) {
        if (soloIds.contains(group.id) || seen.contains(group.id))
            continue;
        if (group.name == u"Just me" && group.memberIds == QList<QString> { meId })
            continue;
        // Recorded only once a group passes both filters, so a hidden entry does not use up its
        // id: a later group with the same id can still be shown.
        seen.insert(group.id);
        shown.append(group);
    }
    return shown;
}

int onCampusCount(const GroupDTO &group, const QString &meId, const QHash<QString, FriendLocation> &locations,
    const QDateTime &now, const std::optional<CampusBox> &box)
{
    const QList<QString> memberIds = group.effectiveMemberIds();
    // The set makes a repeated id count once, and removing `meId` leaves the user out even when
    // their own position is in `locations`.
    QSet<QString> ids(memberIds.cbegin(), memberIds.cend());
    ids.remove(meId);
    int count = 0;
    for (const QString &id : std::as_const(ids)) {
        const auto found = locations.constFind(id);
        if (found != locations.cend() && isOnCampusNow(found.value(), now, box))
            ++count;
    }
    return count;
}

QString memberCountText(int count)
{
    return count == 1 ? QStringLiteral("1 member") : QStringLiteral("%1 members").arg(count);
}

QString memberLine(const QList<UserDTO> &members, int memberCount, const QString &meId,
    const std::optional<QString> &subtitle)
{
    if (subtitle)
        return *subtitle;
    QStringList names;
    for (const UserDTO &member : members) {
        // With an empty `meId` the id test is skipped, so a record whose id is also empty keeps
        // its shown name instead of becoming "You".
        const QString name
            = !meId.isEmpty() && member.id == meId ? QStringLiteral("You") : member.shownName();
        if (!name.isEmpty())
            names.append(name);
    }
    const QString count = memberCountText(memberCount);
    return names.isEmpty() ? count : count + QStringLiteral(" \u00B7 ") + names.join(QStringLiteral(", "));
}

int groupMemberCount(const GroupDTO &group)
{
    // Either list may be the fuller one: no ids and 3 records give 3, 5 ids and 2 records give 5.
    return int(std::max(group.memberIds.size(), group.members.size()));
}

std::optional<QString> lastLunchLine(
    const std::optional<QString> &canteenName, const std::optional<QString> &dayLabel)
{
    if (!canteenName || canteenName->isEmpty())
        return std::nullopt;
    QString line = QStringLiteral("Last: ") + *canteenName;
    if (dayLabel && !dayLabel->isEmpty())
        line += QStringLiteral(", ") + *dayLabel;
    return line;
}

QString accessibilitySummary(const QString &title, const std::optional<QString> &subtitle, int memberCount,
    std::optional<int> onCampus, const std::optional<QString> &lastLunch)
{
    QString text = title + QStringLiteral(", ") + (subtitle ? *subtitle : memberCountText(memberCount));
    // Tests for presence, not for a positive number, so a known 0 is still spoken.
    if (onCampus)
        text += QStringLiteral(", %1 on campus now").arg(*onCampus);
    if (lastLunch)
        text += QStringLiteral(", ") + *lastLunch;
    return text;
}

QString memberSummary(const QList<UserDTO> &users, int memberIdCount, const QString &meId)
{
    return memberLine(users, std::max(memberIdCount, int(users.size())), meId);
}

MemberStrip memberStrip(int knownUsers, int memberIdCount)
{
    const int shown = std::clamp(knownUsers, 0, MemberStrip::kFaces);
    // With 8 known users and 10 ids, 6 faces show and the disc says 4; with 3 known and 5 ids, 3
    // show and the disc says 2.
    return { shown, std::max(0, std::max(memberIdCount, knownUsers) - shown) };
}

QList<GroupCardValues> groupCards(const QList<GroupDTO> &groups, const GroupCardInputs &inputs)
{
    QList<GroupCardValues> cards;
    cards.reserve(groups.size());
    for (const GroupDTO &group : groups) {
        // Holds pointers into `group.members`, so the map must not outlive this pass of the loop.
        QHash<QString, const UserDTO *> ownRecords;
        for (const UserDTO &member : group.members)
            ownRecords.insert(member.id, &member);
        QList<UserDTO> known;
        QSet<QString> seen;
        for (const QString &id : group.effectiveMemberIds()) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            // The shared record wins over the group's own copy; an id found in neither adds no
            // name, yet can still count through groupMemberCount.
            if (const auto found = inputs.users.constFind(id); found != inputs.users.cend())
                known.append(found.value());
            else if (const UserDTO *own = ownRecords.value(id))
                known.append(*own);
        }
        GroupCardValues card;
        card.id = group.id;
        card.title = group.name;
        card.memberCount = groupMemberCount(group);
        card.memberLine = memberLine(known, card.memberCount, inputs.meId);
        // Left empty when there is no position map, which keeps "unknown" apart from 0.
        if (inputs.locations)
            card.onCampus = onCampusCount(group, inputs.meId, *inputs.locations, inputs.now, inputs.box);
        if (const auto line = inputs.lastLunches.constFind(group.id); line != inputs.lastLunches.cend())
            card.lastLunch = line.value();
        // Reads the card's other fields, so it has to come after they are filled.
        card.accessibility
            = accessibilitySummary(card.title, std::nullopt, card.memberCount, card.onCampus, card.lastLunch);
        cards.append(std::move(card));
    }
    return cards;
}

} // namespace qvn
