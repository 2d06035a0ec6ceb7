// SPDX-License-Identifier: MIT
#include "navigate/navselection.h"

namespace qvn {

// Builds the map's selection values and gives them and the browse modes their text names. Each
// factory wraps its payload in one alternative of the variant, and id() and kindName() read back
// which one it holds; equality rests on id() alone.
NavSelection NavSelection::unit(NavFeature feature, QString levelId, std::optional<QString> building)
{
    return NavSelection(Unit { std::move(feature), std::move(levelId), std::move(building) });
}

NavSelection NavSelection::place(SearchHitDTO hit)
{
    return NavSelection(std::move(hit));
}

NavSelection NavSelection::canteen(CanteenDTO canteen)
{
    return NavSelection(std::move(canteen));
}

NavSelection NavSelection::friendUser(QString userId)
{
    return NavSelection(Friend { std::move(userId) });
}

QString NavSelection::id() const
{
    if (const auto *u = asUnit())
        return QStringLiteral("unit-") + u->feature.id;
    if (const auto *p = asPlace())
        return QStringLiteral("place-") + p->id;
    if (const auto *c = asCanteen())
        return QStringLiteral("canteen-") + c->id;
    // The three other alternatives are ruled out above, so this std::get cannot throw.
    return QStringLiteral("friend-") + std::get<Friend>(m_value).userId;
}

QString NavSelection::kindName() const
{
    // The numbers follow the order of types in `Value`; reordering the variant would change the
    // names.
    switch (m_value.index()) {
    case 0:
        return QStringLiteral("unit");
    case 1:
        return QStringLiteral("place");
    case 2:
        return QStringLiteral("canteen");
    default:
        return QStringLiteral("friend");
    }
}

QString navModeName(NavMode mode)
{
    switch (mode) {
    case NavMode::food:
        return QStringLiteral("food");
    case NavMode::study:
        return QStringLiteral("study");
    case NavMode::friends:
        return QStringLiteral("friends");
    }
    return {};
}

std::optional<NavMode> navModeFromName(const QString &name)
{
    // Compares with navModeName's own texts, so both directions share one spelling. The match is
    // case-sensitive: "Food" gives nothing. A new mode must be added to this list as well.
    for (NavMode mode : { NavMode::food, NavMode::study, NavMode::friends }) {
        if (navModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace qvn
