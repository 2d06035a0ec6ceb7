// SPDX-License-Identifier: MIT
#include "food/engine/lunchdeck.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace qvn {

// Builds the deck of dishes to swipe and the figures shown with it. buildLunchDeck keeps what
// LunchEligibility accepts, drops dishes already swiped and shuffles the rest; filterLunchDeck
// then narrows such a pending list without reordering it. Randomness comes in as a function, so a
// caller can supply a fixed sequence and get a repeatable order.
LunchRandom systemLunchRandom()
{
    return [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
}

void shuffleLunchDishes(QList<DishDTO> &dishes, const LunchRandom &random)
{
    // Position i swaps with one of 0 to i, itself included, which keeps all orders equally likely.
    // Three dishes draw with bounds 3 and 2; an empty or one-dish list draws nothing.
    for (qsizetype i = dishes.size() - 1; i > 0; --i) {
        const qsizetype j = qsizetype(random(quint32(i + 1)));
        if (j != i)
            dishes.swapItemsAt(i, j);
    }
}

QList<DishDTO> filterLunchDeck(const QList<DishDTO> &pending, LunchFilters filters)
{
    QList<DishDTO> deck;
    deck.reserve(pending.size());
    for (const DishDTO &dish : pending) {
        // Active filters add up: a dish must pass each one that is on.
        if (filters.vegan && !dish.vegan)
            continue;
        if (filters.vegetarian && !(dish.vegetarian || dish.vegan))
            continue;
        if (filters.priceCap && !(dish.priceStudentChf && *dish.priceStudentChf <= kLunchFilterPriceCapChf))
            continue;
        deck.append(dish);
    }
    return deck;
}

QString lunchProgressText(qint64 deckSize, qint64 swipedVisible)
{
    const qint64 total = deckSize + swipedVisible;
    if (total < 1)
        return {};
    // Counts the dish now on top, hence the + 1: 7 left and 3 swiped give "4 / 10". The minimum
    // stops 0 left and 10 swiped from reading "11 / 10".
    return QString::number(std::min(swipedVisible + 1, total)) + QStringLiteral(" / ")
        + QString::number(total);
}

LunchEligibility::LunchEligibility(const QHash<QString, CanteenDTO> &canteensById,
    const QHash<QString, FoodCanteenExtra> &canteenExtras, const QHash<QString, bool> &compatibleById,
    const MeDTO *me)
    : m_canteensById(canteensById)
    , m_canteenExtras(canteenExtras)
    , m_compatibleById(compatibleById)
    , m_me(me)
{
    // Lower-cased once here, so isEligible needs one set lookup per dish allergen.
    if (me && me->allergens) {
        for (const QString &allergen : *me->allergens)
            m_avoidedAllergens.insert(allergen.toLower());
    }
}

bool LunchEligibility::isCanteenOpen(const QString &canteenId) const
{
    // An entry in the opening data settles the answer even with both flags unset; the canteen's
    // own flag is then not consulted.
    if (const auto extra = m_canteenExtras.constFind(canteenId); extra != m_canteenExtras.cend())
        return extra->openToday.value_or(extra->openNow.value_or(true));
    if (const auto canteen = m_canteensById.constFind(canteenId); canteen != m_canteensById.cend())
        return canteen->openNow.value_or(true);
    return true;
}

bool LunchEligibility::isEligible(const DishDTO &dish) const
{
    if (m_canteensById.contains(dish.canteenId) && !isCanteenOpen(dish.canteenId))
        return false;
    // The verdict is final both ways: a true one skips the profile's diet, allergen and price
    // tests.
    if (const auto verdict = m_compatibleById.constFind(dish.id); verdict != m_compatibleById.cend())
        return *verdict;
    if (!m_me)
        return true;
    if (m_me->diet) {
        if (m_me->diet->vegan && !dish.vegan)
            return false;
        if (m_me->diet->vegetarian && !dish.vegetarian && !dish.vegan)
            return false;
    }
    for (const QString &allergen : dish.allergens) {
        if (m_avoidedAllergens.contains(allergen.toLower()))
            return false;
    }
    // Applies only when both prices are known, so a dish without a price passes here, unlike in
    // filterLunchDeck.
    if (dish.priceStudentChf && m_me->priceCapChf && *dish.priceStudentChf > *m_me->priceCapChf)
        return false;
    return true;
}

LunchDeckBuild buildLunchDeck(const QList<DishDTO> &dishes, const LunchEligibility &eligibility,
    const QList<QString> &swipedDishIds, const LunchRandom &random)
{
    const QSet<QString> swiped(swipedDishIds.cbegin(), swipedDishIds.cend());
    LunchDeckBuild build;
    for (const DishDTO &dish : dishes) {
        if (!eligibility.isEligible(dish))
            continue;
        ++build.eligibleCount;
        if (!swiped.contains(dish.id))
            build.pending.append(dish);
    }
    shuffleLunchDishes(build.pending, random);
    // Counts only swiped dishes that are still eligible: 10 eligible with 7 pending give 3,
    // whatever else swipedDishIds holds.
    build.swipedVisible = build.eligibleCount - build.pending.size();
    return build;
}

} // namespace qvn
