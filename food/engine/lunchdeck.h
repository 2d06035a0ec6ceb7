// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/lunchrecords.h"
#include "core/types/placerecords.h"
#include "core/types/profilerecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

namespace qvn {

/// A uniform random whole number in 0…bound-1 (bound ≥ 1).
using LunchRandom = std::function<quint32(quint32 bound)>;

/// The system's random source.
[[nodiscard]] LunchRandom systemLunchRandom();

/// Shuffles `dishes` into a uniformly random order (Fisher–Yates) drawn from `random`.
void shuffleLunchDishes(QList<DishDTO> &dishes, const LunchRandom &random);

/// The quick filters of the deck.
struct LunchFilters
{
    bool vegetarian = false;
    bool vegan = false;
    bool priceCap = false;
    friend bool operator==(const LunchFilters &, const LunchFilters &) = default;
};

/// The price the price-cap filter allows, in Swiss francs (`DishDTO::priceStudentChf`).
inline constexpr double kLunchFilterPriceCapChf = 8.0;

/// `pending` in its order, kept where the filters allow the dish: vegan on → vegan dishes;
/// vegetarian on → vegetarian or vegan dishes; price cap on → a price of at most 8.0 (a dish
/// without a price goes).
[[nodiscard]] QList<DishDTO> filterLunchDeck(const QList<DishDTO> &pending, LunchFilters filters);

/// "N / T" with T = deck size + swiped and N = min(swiped + 1, T); empty when T < 1.
[[nodiscard]] QString lunchProgressText(qint64 deckSize, qint64 swipedVisible);

/// Which of today's dishes the user is asked about. Reads the maps and profile it is given;
/// they must outlive it.
class LunchEligibility
{
public:
    /// `me`: the signed-in user's profile; none: every profile test passes.
    LunchEligibility(const QHash<QString, CanteenDTO> &canteensById,
        const QHash<QString, FoodCanteenExtra> &canteenExtras, const QHash<QString, bool> &compatibleById,
        const MeDTO *me);

    /// The opening data's open-today flag, else its open-now flag, else open; without opening
    /// data the canteen's own open-now flag, else open. An unknown canteen counts as open.
    [[nodiscard]] bool isCanteenOpen(const QString &canteenId) const;
    /// First rule that decides: a listed canteen that is closed → no; the server's verdict;
    /// then the profile: vegan, vegetarian, allergens (without regard to case), price cap
    /// (a price equal to the cap passes).
    [[nodiscard]] bool isEligible(const DishDTO &dish) const;

private:
    const QHash<QString, CanteenDTO> &m_canteensById;
    const QHash<QString, FoodCanteenExtra> &m_canteenExtras;
    const QHash<QString, bool> &m_compatibleById; ///< the server's verdict per dish id
    const MeDTO *m_me;
    QSet<QString> m_avoidedAllergens; ///< the profile's, lower-cased
};

/// A freshly built deck.
struct LunchDeckBuild
{
    QList<DishDTO> pending; ///< eligible dishes not swiped yet, shuffled
    qint64 eligibleCount = 0;
    qint64 swipedVisible = 0; ///< eligibleCount − pending size
};

/// The eligible `dishes` (in order), without those in `swipedDishIds`, shuffled by `random`.
[[nodiscard]] LunchDeckBuild buildLunchDeck(const QList<DishDTO> &dishes, const LunchEligibility &eligibility,
    const QList<QString> &swipedDishIds, const LunchRandom &random);

} // namespace qvn
