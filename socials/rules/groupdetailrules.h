// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/lunchrecords.h"
#include "sharing/stats/memberlabel.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// The group page's texts over plain values. Pure functions.

/// The id of the first lunch dated exactly `dayText` ("yyyy-MM-dd" of the server's day), in the
/// list's order; lunches without a date are skipped. None when no lunch matches.
[[nodiscard]] std::optional<QString> todayLunchId(const QList<FoodLunchDTO> &lunches, const QString &dayText);

/// "You are already there", "Ann is already there", "Ann and Ben are already there"; empty
/// for no names.
[[nodiscard]] QString namesNearSentence(const QList<QString> &names);

/// "3 of 4 said yes to this canteen": the lunch's yes ids (unknown users included) of its
/// member ids, or of `groupMemberCount` when the lunch names none; "3 said yes to this canteen"
/// with no member count at all; none when there is nothing to count.
[[nodiscard]] std::optional<QString> lunchVoteText(const FoodLunchDTO &lunch, qsizetype groupMemberCount);

/// "Match" or "Compromise" for the result kinds "match" and "compromise" exactly; none for any
/// other kind.
[[nodiscard]] std::optional<QString> lunchResultLabel(const FoodLunchDTO &lunch);

/// One row of the page's past lunches.
struct PastLunchRow
{
    QString lunchId;
    QString canteenName;
    std::optional<QString> dayLabel;
    QList<UserDTO> yesVoters; ///< the known ones, at most four, in the lunch's order
    std::optional<QString> voteText;
    std::optional<QString> resultLabel;
    bool dividerAbove = false; ///< every row but the first
    friend bool operator==(const PastLunchRow &, const PastLunchRow &) = default;
};

/// The shown voters of a row at most.
inline constexpr qsizetype kPastLunchVoters = 4;
/// The rows shown at most.
inline constexpr qsizetype kPastLunchRows = 5;

/// The first five of `decided` (lunches whose result names a canteen) as rows.
[[nodiscard]] QList<PastLunchRow> pastLunchRows(const QList<FoodLunchDTO> &decided,
    qsizetype groupMemberCount, const UserLookup &lookup,
    const std::function<std::optional<QString>(const FoodLunchDTO &)> &dayLabel);

} // namespace qvn
