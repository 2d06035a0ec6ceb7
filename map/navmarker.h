// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QString>
#include <optional>
#include <variant>

namespace qvn {

/// A point marker of the map scene. Identified by `id` (unique among the scene's markers and
/// prefixed by what it shows: "canteen-", "friend-", "study-", "selected", "route-end", ...);
/// equality over all four fields, the kind by case and payload.
struct NavMarker
{
    /// A position drawn with the own-position image; heading in degrees.
    struct Me
    {
        std::optional<double> heading;
        friend bool operator==(const Me &, const Me &) = default;
    };
    /// A friend's position; the back end looks the friend up by `userId`.
    struct Friend
    {
        QString userId;
        friend bool operator==(const Friend &, const Friend &) = default;
    };
    /// A pin showing a symbol (a symbol name of `SymbolTable`).
    struct Pin
    {
        QString symbol;
        friend bool operator==(const Pin &, const Pin &) = default;
    };
    struct Selected
    {
        friend bool operator==(const Selected &, const Selected &) = default;
    };
    struct RouteEnd
    {
        friend bool operator==(const RouteEnd &, const RouteEnd &) = default;
    };
    /// One footprint of the parchment-theme route; bearing in degrees clockwise from north.
    struct Footstep
    {
        bool left = true;
        double bearing = 0;
        friend bool operator==(const Footstep &, const Footstep &) = default;
    };
    /// A change of level along the route: lift or stairs, up/down/no direction, a label.
    struct Transition
    {
        bool lift = false;
        std::optional<bool> up;
        QString label;
        friend bool operator==(const Transition &, const Transition &) = default;
    };
    /// Pins or friends that would overlap on screen, drawn as one pin counting them; `symbol`
    /// is the pin's symbol name.
    struct Group
    {
        int count = 0;
        QString symbol;
        friend bool operator==(const Group &, const Group &) = default;
    };
    using Kind = std::variant<Me, Friend, Pin, Selected, RouteEnd, Footstep, Transition, Group>;

    QString id;
    Kind kind;
    NavLonLat coordinate;
    QString title;

    friend bool operator==(const NavMarker &, const NavMarker &) = default;
};

} // namespace qvn
