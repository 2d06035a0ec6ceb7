// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusplace.h"
#include "core/types/friendlocation.h"
#include "core/types/profilerecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qvn {

/// The groups the socials list shows, in their stored order: without a group whose id is in
/// `soloIds`, without the user's own solo group (named exactly "Just me" with `memberIds` exactly
/// [`meId`]), and one group per id (the first kept). `meId` is "" without a profile.
[[nodiscard]] QList<GroupDTO> visibleGroups(
    const QList<GroupDTO> &groups, const QSet<QString> &soloIds, const QString &meId);

/// How many of a group's members other than the user are on campus now (`isOnCampusNow` on
/// their shared positions; each id once). Members whose position does not reach the user
/// never count.
[[nodiscard]] int onCampusCount(const GroupDTO &group, const QString &meId,
    const QHash<QString, FriendLocation> &locations, const QDateTime &now,
    const std::optional<CampusBox> &box);

/// "1 member", "3 members", "0 members".
[[nodiscard]] QString memberCountText(int count);

/// A group card's member line: the subtitle when there is one; else the count ("3 members") and,
/// when any name is left, " · " and the names joined with ", " — "You" for `meId` (when not
/// empty), else the shown name; empty names dropped.
[[nodiscard]] QString memberLine(const QList<UserDTO> &members, int memberCount, const QString &meId,
    const std::optional<QString> &subtitle = std::nullopt);

/// The number a group card counts: the larger of its member ids and its member records.
[[nodiscard]] int groupMemberCount(const GroupDTO &group);

/// The last-lunch line: "Last: " and the canteen, then ", " and the day label when there is
/// one ("Last: Mensa, yesterday"); none without a canteen name.
[[nodiscard]] std::optional<QString> lastLunchLine(
    const std::optional<QString> &canteenName, const std::optional<QString> &dayLabel);

/// A card's spoken label: the title, then the subtitle or the member count, then (when known,
/// even 0) "N on campus now", then the last-lunch line: "Lunch crew, 3 members, 0 on campus now,
/// Last: Mensa, today".
[[nodiscard]] QString accessibilitySummary(const QString &title, const std::optional<QString> &subtitle,
    int memberCount, std::optional<int> onCampus, const std::optional<QString> &lastLunch);

/// The group page's header line: the member line of the known `users` (in member order) counted
/// as the larger of `memberIdCount` and the users: "3 members · You".
[[nodiscard]] QString memberSummary(const QList<UserDTO> &users, int memberIdCount, const QString &meId);

/// The group page's strip of faces: the first six known users, and the disc's "+N" for the
/// members beyond them (0: no disc).
struct MemberStrip
{
    static constexpr int kFaces = 6;
    int shown = 0;
    int overflow = 0;
    friend bool operator==(const MemberStrip &, const MemberStrip &) = default;
};
[[nodiscard]] MemberStrip memberStrip(int knownUsers, int memberIdCount);

/// What a group card shows, worked out once per build of the list.
struct GroupCardValues
{
    QString id;
    QString title;
    QString memberLine; ///< `memberLine` of the known members
    int memberCount = 0; ///< `groupMemberCount`
    std::optional<int> onCampus; ///< none when positions are not known at all
    std::optional<QString> lastLunch; ///< `lastLunchLine`
    QString accessibility; ///< `accessibilitySummary`
    friend bool operator==(const GroupCardValues &, const GroupCardValues &) = default;
};

/// The inputs every card of one list shares; borrowed for the call.
struct GroupCardInputs
{
    QString meId; ///< "" without a profile
    QHash<QString, UserDTO> users; ///< the known users by id (the user, friends, group members)
    const QHash<QString, FriendLocation> *locations = nullptr; ///< null: no on-campus count
    QDateTime now;
    std::optional<CampusBox> box;
    QHash<QString, QString> lastLunches; ///< group id → its last-lunch line, when it has one
};

/// The cards of `groups` in their order. A member's name comes from `users`, else from the
/// group's own member records; members nobody knows are counted but not named.
[[nodiscard]] QList<GroupCardValues> groupCards(const QList<GroupDTO> &groups, const GroupCardInputs &inputs);

} // namespace qvn
