// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"

#include <QString>
#include <optional>

namespace qvn {

/// The texts of the lunch result screen and its option cards, as pure rules over plain values.
/// Words go through `tr` (context "LunchResultTexts"); numbers are plain decimals.

/// What the empty result block says: the reason's sentence ("no_canteens_open",
/// "no_feasible_canteen"), else the decided round's "no yes" sentence, else the waiting one.
[[nodiscard]] QString lunchEmptyMessage(const std::optional<QString> &reason, bool isFinal);
/// "moon.zzz.fill" for "no_canteens_open" (the empty state then sleeps), "hourglass" otherwise.
[[nodiscard]] QString lunchEmptySymbol(const std::optional<QString> &reason);
/// The empty state sleeps when no canteen is open today.
[[nodiscard]] bool lunchEmptySleeps(const std::optional<QString> &reason);

/// A status pill: its text, kind ("green", "tint", "red", "neutral") and symbol.
struct LunchPill
{
    QString text;
    QString kind;
    QString symbol;
    friend bool operator==(const LunchPill &, const LunchPill &) = default;
};

/// "D/M finished": green with a check once everyone is done, else tint with an hourglass;
/// none without members.
[[nodiscard]] std::optional<LunchPill> lunchProgressPill(qint64 done, qint64 members);

/// "Leading now: DISH (CANTEEN) · D of M have swiped", "–" without a dish and "canteen"
/// without a canteen.
[[nodiscard]] QString lunchLeadingLine(const std::optional<QString> &dishName,
    const std::optional<QString> &canteenName, qint64 done, qint64 members);

/// "Decided by WHO before everyone finished.": "you" when the decider is `myId`, else the
/// decider's shown name, else "the starter". None before the decision, without a decider or
/// with fewer than two members (nobody was left to wait for).
[[nodiscard]] std::optional<QString> lunchDecidedByLine(bool isFinal, const std::optional<QString> &decidedBy,
    const std::optional<QString> &myId, const std::optional<UserDTO> &decider, qint64 members);

/// A member row's status text: "Done" (shown as a pill), "swiping…" without a total, else
/// "S / T swiped" with S capped at T (0 when unknown).
[[nodiscard]] QString lunchMemberStatus(bool done, std::optional<int> swiped, std::optional<int> total);

/// "Y/O like it", then " · ★ N" when N > 0 members super-liked it.
[[nodiscard]] QString lunchLikedCountText(int yes, int of, qint64 superLikes);

/// The runner-up's "· N min": seconds / 60 rounded, at least 1. Empty when the seconds are not
/// finite or the minutes leave the 64-bit range.
[[nodiscard]] QString lunchRunnerUpMinutes(double seconds);

/// The top pick's badge: a wax seal ("All agreed" once decided, else "No. 1") in the parchment
/// theme, else a tint pill "Best compromise" for kind "compromise" and "Top pick" otherwise.
struct LunchBadge
{
    QString text;
    bool seal = false;
    friend bool operator==(const LunchBadge &, const LunchBadge &) = default;
};
[[nodiscard]] LunchBadge lunchBadge(const std::optional<QString> &kind, bool isFinal, bool parchment);

/// "CHF 7.50" for a price in Swiss francs; empty without one or for one that is not finite.
[[nodiscard]] QString lunchPriceText(std::optional<double> chf);

} // namespace qvn
