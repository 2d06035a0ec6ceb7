// SPDX-License-Identifier: MIT
// The result queries of FoodSessionModel: read-only, over the observed fields.
#include "core/appmodel.h"
#include "food/foodsessionmodel.h"

namespace qvn {

// Answers questions about the current lunch round by building a fresh LunchResultQueries from the
// model's fields at each call and forwarding to it, so no result is cached here. A missing session
// or missing extras goes in as a null pointer. The pointers refer to the model's own optionals, so
// the methods below use the returned object within one expression and do not keep it.
LunchResultQueries FoodSessionModel::queries() const
{
    return LunchResultQueries(m_session ? &*m_session : nullptr, m_extras ? &*m_extras : nullptr, m_dishes,
        m_canteensById, m_canteenExtras);
}

std::optional<QString> FoodSessionModel::emptyReason() const
{
    return queries().emptyReason();
}

QList<FoodSessionExtras::Liked> FoodSessionModel::likedTogether() const
{
    return queries().likedTogether();
}

QList<FoodSessionExtras::Member> FoodSessionModel::memberProgress() const
{
    return queries().memberProgress();
}

// A recorded creator decides alone, even against the group's owner: with creator "a" and owner
// "b", "b" is not the host. The group's owner counts only when no creator is recorded, and a group
// without an owner id then has no host.
bool FoodSessionModel::isHost() const
{
    if (!m_session || !m_app || !m_app->me())
        return false;
    const QString &me = m_app->me()->id;
    if (m_session->createdBy)
        return *m_session->createdBy == me;
    if (m_group)
        return m_group->ownerId && *m_group->ownerId == me;
    return true; // a solo lunch
}

// The round's own members come first; the app's lookup is the fallback for an id they do not
// contain.
std::optional<UserDTO> FoodSessionModel::user(const QString &id) const
{
    if (auto member = queries().memberUser(id))
        return member;
    return m_app ? m_app->user(id) : std::nullopt;
}

std::optional<DishDTO> FoodSessionModel::dish(const RecommendationOptionDTO &option) const
{
    return queries().dish(option);
}

std::optional<CanteenDTO> FoodSessionModel::canteen(const RecommendationOptionDTO &option) const
{
    return queries().canteen(option);
}

std::optional<FoodSessionExtras::Option> FoodSessionModel::extrasOption(
    const RecommendationOptionDTO &option) const
{
    return queries().extrasOption(option);
}

QSet<QString> FoodSessionModel::yesUserIds(const RecommendationOptionDTO &option) const
{
    return queries().yesUserIds(option);
}

std::optional<LunchWalk> FoodSessionModel::walk(
    const RecommendationOptionDTO &option, const std::optional<MyLocation> &from) const
{
    // NavLonLat takes the longitude first. Without a location the query still runs, with no
    // position.
    const std::optional<NavLonLat> position
        = from ? std::optional(NavLonLat { from->lon, from->lat }) : std::nullopt;
    return queries().walk(option, position);
}

std::optional<QString> FoodSessionModel::hoursText(const RecommendationOptionDTO &option) const
{
    return queries().hoursText(option);
}

std::optional<Destination> FoodSessionModel::destination(const RecommendationOptionDTO &option) const
{
    return queries().destination(option);
}

} // namespace qvn
