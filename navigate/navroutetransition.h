// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace qvn {

/// One stairs or lift marker along a route: where the user gets on (`enter`, on the floor of
/// departure) or gets off (`exit`, on the floor of arrival). A plain value; equal and hashed over
/// all seven fields, coordinates as exact numbers.
struct NavRouteTransition
{
    enum class Role { enter, exit };

    QString kind; ///< the kind of the legs of the ride: "stairs" or "lift"
    Role role = Role::enter;
    std::optional<QString> levelId; ///< the level the marker stands on
    std::optional<QString> otherLevelId; ///< the level at the other end of the ride
    /// True when `otherLevelId` lies above `levelId`, false when below; absent when either
    /// level has no known order.
    std::optional<bool> up;
    NavLonLat coordinate; ///< degrees
    std::optional<QString> unit; ///< the stairwell or lift unit the route names at this end

    /// "enter" or "exit".
    [[nodiscard]] static QString roleText(Role role);
    /// The role of a raw text; nothing for any text but "enter" and "exit".
    [[nodiscard]] static std::optional<Role> roleFromText(const QString &text);

    friend bool operator==(const NavRouteTransition &, const NavRouteTransition &) = default;
};

size_t qHash(const NavRouteTransition &transition, size_t seed = 0) noexcept;

} // namespace qvn
