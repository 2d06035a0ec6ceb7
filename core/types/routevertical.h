// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// How a route may change floors: any way, stairs only or lift only. The walk graph's own
/// vertical choice is this same type, so the setting, the profile and the router agree.
enum class RouteVertical { any, stairs, lift };

/// "any", "stairs" or "lift".
[[nodiscard]] inline QString routeVerticalText(RouteVertical vertical)
{
    switch (vertical) {
    case RouteVertical::stairs:
        return QStringLiteral("stairs");
    case RouteVertical::lift:
        return QStringLiteral("lift");
    case RouteVertical::any:
        break;
    }
    return QStringLiteral("any");
}

/// The case of a raw text; nothing for any other text.
[[nodiscard]] inline std::optional<RouteVertical> routeVerticalFromText(const QString &text)
{
    if (text == u"any")
        return RouteVertical::any;
    if (text == u"stairs")
        return RouteVertical::stairs;
    if (text == u"lift")
        return RouteVertical::lift;
    return std::nullopt;
}

} // namespace qvn
