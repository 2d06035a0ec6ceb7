// SPDX-License-Identifier: MIT
#include "food/engine/lunchresultqueries.h"

namespace qvn {

// Answers questions about one recommendation option by joining it with the session, its extras and
// today's dishes and canteens. An option is first resolved to a dish or canteen; the canteen's id
// then finds the matching extras option and opening data, and the sources are tried in a fixed
// order until one has a value. The object keeps pointers and references and caches nothing, so all
// arguments, including the list and the hashes, must outlive it, and a repeated question resolves
// the option again.
LunchResultQueries::LunchResultQueries(const FoodSessionDTO *session, const FoodSessionExtras *extras,
    const QList<DishDTO> &dishes, const QHash<QString, CanteenDTO> &canteensById,
    const QHash<QString, FoodCanteenExtra> &canteenExtras)
    : m_session(session)
    , m_extras(extras)
    , m_dishes(dishes)
    , m_canteensById(canteensById)
    , m_canteenExtras(canteenExtras)
{
}

// The result points into m_dishes, so it is valid only while that list is left unchanged.
const DishDTO *LunchResultQueries::dishById(const QString &id) const
{
    // The first of equal ids wins.
    for (const DishDTO &dish : m_dishes) {
        if (dish.id == id)
            return &dish;
    }
    return nullptr;
}

const CanteenDTO *LunchResultQueries::canteenById(const QString &id) const
{
    // The iterator gives access to the stored canteen itself, so its address can be returned;
    // value() would hand back a temporary copy.
    const auto it = m_canteensById.constFind(id);
    return it != m_canteensById.cend() ? &*it : nullptr;
}

std::optional<DishDTO> LunchResultQueries::dish(const RecommendationOptionDTO &option) const
{
    if (option.dish)
        return option.dish;
    if (option.dishId) {
        if (const DishDTO *found = dishById(*option.dishId))
            return *found;
    }
    return std::nullopt;
}

std::optional<CanteenDTO> LunchResultQueries::canteen(const RecommendationOptionDTO &option) const
{
    if (option.canteen)
        return option.canteen;
    // The steps test the lookup result and not the id, so a canteenId that is not among today's
    // canteens still falls through to the dish's canteen.
    const CanteenDTO *found = nullptr;
    if (option.canteenId)
        found = canteenById(*option.canteenId);
    if (!found && option.dish)
        found = canteenById(option.dish->canteenId);
    // Also reached when the option carries a dish whose canteen is not listed; today's dish of
    // that id may name another canteen.
    if (!found && option.dishId) {
        if (const DishDTO *dish = dishById(*option.dishId))
            found = canteenById(dish->canteenId);
    }
    return found ? std::optional(*found) : std::nullopt;
}

std::optional<FoodSessionExtras::Option> LunchResultQueries::extrasOption(
    const RecommendationOptionDTO &option) const
{
    const auto c = canteen(option);
    if (!c || !m_extras || !m_extras->recommendation)
        return std::nullopt;
    const FoodSessionExtras::Recommendation &recommendation = *m_extras->recommendation;
    // Compares canteens and not dishes, so two options for different dishes of one canteen get the
    // same extras option.
    const auto matches = [&c](const FoodSessionExtras::Option &candidate) {
        return candidate.canteen && candidate.canteen->id == c->id;
    };
    if (recommendation.top && matches(*recommendation.top))
        return recommendation.top;
    if (recommendation.runnerUps) {
        for (const FoodSessionExtras::Option &candidate : *recommendation.runnerUps) {
            if (matches(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

QSet<QString> LunchResultQueries::yesUserIds(const RecommendationOptionDTO &option) const
{
    if (const auto extras = extrasOption(option); extras && extras->yesUserIds)
        return QSet<QString>(extras->yesUserIds->cbegin(), extras->yesUserIds->cend());
    if (!m_session)
        return {};
    const auto c = canteen(option);
    const auto d = dish(option);
    // Maps dishes to canteens once, so a yes below costs a hash lookup instead of a scan of
    // m_dishes.
    QHash<QString, QString> canteenOfDish; // the first dish of an id wins
    if (c) {
        canteenOfDish.reserve(m_dishes.size());
        for (const DishDTO &each : m_dishes) {
            // insert replaces an existing value, so without this test the last of equal ids would
            // win, in conflict with dishById.
            if (!canteenOfDish.contains(each.id))
                canteenOfDish.insert(each.id, each.canteenId);
        }
    }
    QSet<QString> ids;
    for (const FoodSessionMemberDTO &member : m_session->members) {
        for (const QString &yes : member.yesDishIds) {
            const bool sameDish = d && yes == d->id;
            // Without a canteen, owner is the end iterator, and the comparison below stops before
            // it reads c->id.
            const auto owner = c ? canteenOfDish.constFind(yes) : canteenOfDish.cend();
            if (sameDish || (owner != canteenOfDish.cend() && *owner == c->id)) {
                ids.insert(member.userId);
                break;
            }
        }
    }
    return ids;
}

std::optional<LunchWalk> LunchResultQueries::walk(
    const RecommendationOptionDTO &option, const std::optional<NavLonLat> &from) const
{
    // Once walkMin is present it settles the answer: if the minutes fail the range check the
    // result is none, and the option's distance is not tried.
    if (const auto extras = extrasOption(option); extras && extras->walkMin)
        return lunchWalkFromMinutes(*extras->walkMin, extras->distanceM);
    if (option.distanceM)
        return lunchWalkFromDistance(*option.distanceM, option.durationS);
    const auto c = canteen(option);
    if (c && c->lat && c->lon && from)
        return lunchStraightWalk(from->lon, from->lat, *c->lon, *c->lat);
    return std::nullopt;
}

std::optional<QString> LunchResultQueries::hoursText(const RecommendationOptionDTO &option) const
{
    const auto c = canteen(option);
    if (!c)
        return std::nullopt;
    // A missing entry and an entry without a text for today both fall through to the next source.
    if (const auto extra = m_canteenExtras.constFind(c->id); extra != m_canteenExtras.cend()) {
        if (auto text = extra->todayHoursText())
            return text;
    }
    if (const auto extras = extrasOption(option); extras && extras->canteen) {
        if (auto text = extras->canteen->todayHoursText())
            return text;
    }
    return c->openingHours;
}

std::optional<Destination> LunchResultQueries::destination(const RecommendationOptionDTO &option) const
{
    const auto c = canteen(option);
    if (!c)
        return std::nullopt;
    Destination destination;
    destination.title = c->name;
    if (const auto d = dish(option))
        destination.subtitle = d->name;
    destination.building = c->building;
    destination.levelId = c->level;
    // The level is filled from the next source only while it is still unset, so the canteen's own
    // level has priority.
    if (!destination.levelId) {
        if (const auto extra = m_canteenExtras.constFind(c->id); extra != m_canteenExtras.cend())
            destination.levelId = extra->levelId;
    }
    if (!destination.levelId) {
        if (const auto extras = extrasOption(option); extras && extras->canteen)
            destination.levelId = extras->canteen->levelId;
    }
    destination.lon = c->lon;
    destination.lat = c->lat;
    return destination;
}

std::optional<QString> LunchResultQueries::emptyReason() const
{
    if (!m_extras || !m_extras->recommendation)
        return std::nullopt;
    return m_extras->recommendation->emptyReason;
}

QList<FoodSessionExtras::Liked> LunchResultQueries::likedTogether() const
{
    // Absent extras and an absent list both come out as an empty list, so the caller cannot tell
    // them apart.
    return m_extras ? m_extras->likedTogether.value_or(QList<FoodSessionExtras::Liked> {})
                    : QList<FoodSessionExtras::Liked> {};
}

QList<FoodSessionExtras::Member> LunchResultQueries::memberProgress() const
{
    return m_extras ? m_extras->members.value_or(QList<FoodSessionExtras::Member> {})
                    : QList<FoodSessionExtras::Member> {};
}

std::optional<UserDTO> LunchResultQueries::memberUser(const QString &id) const
{
    if (!m_extras || !m_extras->members)
        return std::nullopt;
    for (const FoodSessionExtras::Member &member : *m_extras->members) {
        if (member.user.id == id)
            return member.user;
    }
    return std::nullopt;
}

} // namespace qvn
