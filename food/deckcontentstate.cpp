// SPDX-License-Identifier: MIT
#include "food/deckcontentstate.h"

namespace qvn {

// Reduces the deck's flags and counts to the one state to show, and gives each state its text
// name. The flags are tested before the counts, so a count is read only when no flag is set.
DeckContent deckContentState(const DeckContentInput &input)
{
    if (input.isLoading)
        return DeckContent::loading;
    if (input.startFailed)
        return DeckContent::startFailed;
    if (input.noCanteensOpen)
        return DeckContent::noCanteensOpen;
    if (input.deckCount == 0 && input.pendingCount > 0)
        return DeckContent::filtersExcludeAll;
    if (input.deckCount > 0)
        return DeckContent::cards;
    // Deck and pending are both used up here: 4 eligible with 0 pending means all were swiped.
    if (input.eligibleCount != 0)
        return DeckContent::counting;
    return DeckContent::nothingEligible;
}

QString deckContentName(DeckContent state)
{
    switch (state) {
    case DeckContent::loading:
        return QStringLiteral("loading");
    case DeckContent::startFailed:
        return QStringLiteral("startFailed");
    case DeckContent::noCanteensOpen:
        return QStringLiteral("noCanteensOpen");
    case DeckContent::filtersExcludeAll:
        return QStringLiteral("filtersExcludeAll");
    case DeckContent::cards:
        return QStringLiteral("cards");
    case DeckContent::counting:
        return QStringLiteral("counting");
    // Leaves the switch for the final return, so the function returns a name on every path.
    case DeckContent::nothingEligible:
        break;
    }
    return QStringLiteral("nothingEligible");
}

} // namespace qvn
