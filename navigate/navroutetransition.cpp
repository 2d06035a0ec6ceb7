// SPDX-License-Identifier: MIT
#include "navigate/navroutetransition.h"

namespace qvn {

QString NavRouteTransition::roleText(Role role)
{
    return role == Role::exit ? QStringLiteral("exit") : QStringLiteral("enter");
}

std::optional<NavRouteTransition::Role> NavRouteTransition::roleFromText(const QString &text)
{
    if (text == u"enter")
        return Role::enter;
    if (text == u"exit")
        return Role::exit;
    return std::nullopt;
}

size_t qHash(const NavRouteTransition &t, size_t seed) noexcept
{
    // Absent and present-but-empty differ in equality, so the hash keeps them apart too; adding
    // 0.0 makes -0 and 0, which compare equal, hash alike.
    return qHashMulti(seed, t.kind, int(t.role), t.levelId.has_value(), t.levelId.value_or(QString()),
        t.otherLevelId.has_value(), t.otherLevelId.value_or(QString()), t.up.has_value(),
        t.up.value_or(false), t.coordinate.lon + 0.0, t.coordinate.lat + 0.0, t.unit.has_value(),
        t.unit.value_or(QString()));
}

} // namespace qvn
