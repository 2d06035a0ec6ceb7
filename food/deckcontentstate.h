// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// What the swipe deck's content area shows, exactly one at a time.
enum class DeckContent {
    loading, ///< today's menu or the session is on its way
    startFailed, ///< the lunch could not start (network, server): retry or back
    noCanteensOpen, ///< every canteen is closed today
    filtersExcludeAll, ///< dishes are pending, but the quick filters hide every one
    cards, ///< the card stack
    counting, ///< every dish swiped; the model is finishing
    nothingEligible, ///< no dish suits the user at all
};

/// The model's counts and flags the choice reads.
struct DeckContentInput
{
    bool isLoading = false;
    bool startFailed = false;
    bool noCanteensOpen = false;
    qint64 deckCount = 0; ///< dishes left after the quick filters
    qint64 pendingCount = 0; ///< dishes not yet swiped
    qint64 eligibleCount = 0; ///< dishes of today the user may eat
};

/// The content state, first match wins: loading, start failed, no canteens open, filters
/// hiding everything, cards, counting, nothing eligible. A failed start is checked before the
/// counts: its counts are zero and would otherwise read as "nothing suits you".
[[nodiscard]] DeckContent deckContentState(const DeckContentInput &input);

/// The state's name as the screen's QML compares it ("loading", "startFailed", …).
[[nodiscard]] QString deckContentName(DeckContent state);

} // namespace qvn
