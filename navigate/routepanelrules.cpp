// SPDX-License-Identifier: MIT
#include "navigate/routepanelrules.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Computes what the route panel and its status card show from plain heights, flags and level ids,
// keeping no state between calls. routeSummaryStep builds on routeStepOnShownFloor and differs
// from it by falling back to the first step; the other functions stand alone. Levels are
// optionals, and an empty one equals another empty one, so "no level" can match as a floor does.
RoutePanelHeights routePanelHeights(double headerH, double summaryH, double stepsH, double availableHeight)
{
    RoutePanelHeights h;
    h.collapsed = std::max(headerH + 13, 44.0);
    const double room = std::isnan(availableHeight) ? h.collapsed : availableHeight - kRoutePanelTopReserve;
    // A screen too small for the reserve gives a negative or tiny room, so the cap falls back to
    // the collapsed height.
    const double cap = std::max(h.collapsed, room);
    h.half = std::min(cap, h.collapsed + summaryH + 8);
    // Heights of 60, 180 and 280 give collapsed 73, half 261 and full 563; an available height of
    // 500 leaves room for 384, which cuts full to 384 and leaves half alone.
    h.full = std::max(h.half, std::min(cap, h.collapsed + summaryH + 14 + stepsH + 16));
    return h;
}

bool routePanelHeightMoved(double stored, double measured)
{
    // The limit itself does not count as a move: from 60, a measured 60.5 is ignored and 60.6 is
    // taken.
    return std::isfinite(measured) && measured >= 0 && std::abs(measured - stored) > 0.5;
}

RouteStatusState routeStatusState(
    bool locatingForRoute, bool routeLoading, bool routeError, bool pickingStart)
{
    if (locatingForRoute)
        return RouteStatusState::locating;
    if (routeLoading)
        return RouteStatusState::loading;
    if (routeError)
        return RouteStatusState::error;
    if (pickingStart)
        return RouteStatusState::choosingStart;
    return RouteStatusState::none;
}

QString routeStatusStateName(RouteStatusState state)
{
    switch (state) {
    case RouteStatusState::locating:
        return QStringLiteral("locating");
    case RouteStatusState::loading:
        return QStringLiteral("loading");
    case RouteStatusState::error:
        return QStringLiteral("error");
    case RouteStatusState::choosingStart:
        return QStringLiteral("choosingStart");
    case RouteStatusState::none:
        // Leaving the switch here instead of through a default label lets compilers warn when a
        // new state has no case.
        break;
    }
    return QStringLiteral("none");
}

int routeStepOnShownFloor(
    const QList<std::optional<QString>> &stepLevels, const std::optional<QString> &shownLevel)
{
    const auto it = std::find(stepLevels.cbegin(), stepLevels.cend(), shownLevel);
    return it == stepLevels.cend() ? -1 : int(it - stepLevels.cbegin());
}

int routeSummaryStep(
    const QList<std::optional<QString>> &stepLevels, const std::optional<QString> &shownLevel)
{
    if (stepLevels.isEmpty())
        return -1;
    // The list has at least one step here, so turning -1 into 0 gives a valid index.
    return std::max(0, routeStepOnShownFloor(stepLevels, shownLevel));
}

std::optional<QString> routeStepLevelToShow(
    const std::optional<QString> &stepLevel, const std::optional<QString> &shownLevel)
{
    // The empty test must come first, since the next one dereferences the level.
    if (!stepLevel || *stepLevel == u"OUT" || stepLevel == shownLevel)
        return std::nullopt;
    return stepLevel;
}

QString routeStepLevelLine(const std::optional<QString> &stepLevel, const QString &levelName)
{
    if (!stepLevel)
        return {};
    if (*stepLevel == u"OUT")
        return QStringLiteral("Outside");
    return QStringLiteral("Floor ") + levelName;
}

RouteWarningSplit splitRouteWarnings(const QStringList &warnings, bool accessibilitySize)
{
    // Past this test there are at least two warnings, so neither half of the split is empty.
    if (!accessibilitySize || warnings.size() <= 1)
        return { warnings, {} };
    return { warnings.mid(0, 1), warnings.mid(1) };
}

QString routeStepsButtonLabel(int stepCount, bool full)
{
    if (full)
        return QStringLiteral("Hide steps");
    return QStringLiteral("All steps (") + QString::number(stepCount) + QStringLiteral(")");
}

QString routeVerticalName(RouteVertical vertical)
{
    switch (vertical) {
    case RouteVertical::stairs:
        return QStringLiteral("Prefer stairs");
    case RouteVertical::lift:
        return QStringLiteral("Prefer lift");
    case RouteVertical::any:
        break;
    }
    return QStringLiteral("Stairs or lift");
}

QString routeVerticalSymbol(RouteVertical vertical)
{
    switch (vertical) {
    case RouteVertical::stairs:
        return QStringLiteral("figure.stairs");
    case RouteVertical::lift:
        return QStringLiteral("arrow.up.and.down.square");
    case RouteVertical::any:
        break;
    }
    return QStringLiteral("arrow.up.arrow.down");
}

} // namespace qvn
