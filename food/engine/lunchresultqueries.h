// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/lunchrecords.h"
#include "core/types/navlonlat.h"
#include "food/engine/lunchwalk.h"

#include <QHash>
#include <QSet>

namespace qvn {

/// The read-only questions of the lunch result screen over one session's state: which dish and
/// canteen an option means, its extras, who said yes, how far it is, today's hours and where
/// to route. Three sources may each be incomplete: the server's recommendation options, the
/// session's extras and today's canteens and dishes.
///
/// Holds pointers to the caller's state (none where absent), which must outlive it; nothing
/// is copied, so a view is cheap to make for one question.
class LunchResultQueries
{
public:
    LunchResultQueries(const FoodSessionDTO *session, const FoodSessionExtras *extras,
        const QList<DishDTO> &dishes, const QHash<QString, CanteenDTO> &canteensById,
        const QHash<QString, FoodCanteenExtra> &canteenExtras);

    /// The option's dish, else the first of today's dishes with its `dishId`, else none.
    [[nodiscard]] std::optional<DishDTO> dish(const RecommendationOptionDTO &option) const;
    /// The option's canteen, else today's canteen of its `canteenId`, of its dish's canteen
    /// id, or of the canteen id of today's dish with its `dishId`; else none.
    [[nodiscard]] std::optional<CanteenDTO> canteen(const RecommendationOptionDTO &option) const;
    /// The first of the extras' top and runner-ups whose canteen has the id of `canteen`.
    [[nodiscard]] std::optional<FoodSessionExtras::Option> extrasOption(
        const RecommendationOptionDTO &option) const;
    /// The extras option's yes ids when it has them (even none); else every session member
    /// with a yes to the option's dish or to a dish of its canteen; empty without a session.
    [[nodiscard]] QSet<QString> yesUserIds(const RecommendationOptionDTO &option) const;
    /// The extras option's minutes, else the option's distance, else the straight walk from
    /// `from` to a canteen with coordinates; none otherwise or outside the checked range.
    [[nodiscard]] std::optional<LunchWalk> walk(
        const RecommendationOptionDTO &option, const std::optional<NavLonLat> &from) const;
    /// Today's hours of the canteen from its opening data, else from the extras option's
    /// canteen, else the canteen's own `openingHours` as given; none without a canteen.
    [[nodiscard]] std::optional<QString> hoursText(const RecommendationOptionDTO &option) const;
    /// Where to route: titled with the canteen's name, the dish's name as subtitle; the level
    /// from the canteen, its opening data or the extras option's canteen.
    [[nodiscard]] std::optional<Destination> destination(const RecommendationOptionDTO &option) const;

    [[nodiscard]] std::optional<QString> emptyReason() const;
    [[nodiscard]] QList<FoodSessionExtras::Liked> likedTogether() const;
    [[nodiscard]] QList<FoodSessionExtras::Member> memberProgress() const;
    /// The user of the first member progress entry with that id.
    [[nodiscard]] std::optional<UserDTO> memberUser(const QString &id) const;

private:
    [[nodiscard]] const DishDTO *dishById(const QString &id) const;
    [[nodiscard]] const CanteenDTO *canteenById(const QString &id) const;

    const FoodSessionDTO *m_session;
    const FoodSessionExtras *m_extras;
    const QList<DishDTO> &m_dishes;
    const QHash<QString, CanteenDTO> &m_canteensById;
    const QHash<QString, FoodCanteenExtra> &m_canteenExtras;
};

} // namespace qvn
