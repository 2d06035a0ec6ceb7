// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routevertical.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// The route layer's presentation rules: the route panel's resting heights, which step it shows
/// for the floor on the map, how its warnings are split, the status card's state and the small
/// texts of the route options. Pure functions over values; QtCore only; any thread. Heights in
/// logical points.

/// The panel's three resting heights.
struct RoutePanelHeights
{
    double collapsed = 0;
    double half = 0;
    double full = 0;
    friend bool operator==(const RoutePanelHeights &, const RoutePanelHeights &) = default;
};

/// The measured heights a fresh panel starts from until its parts report theirs.
inline constexpr double kRoutePanelHeaderH = 60;
inline constexpr double kRoutePanelSummaryH = 180;
inline constexpr double kRoutePanelStepsH = 280;
/// What the screen keeps free above the panel (top bar and margins).
inline constexpr double kRoutePanelTopReserve = 116;

/// collapsed = max(header + 13, 44) (the grab handle above the header); no height above
/// `availableHeight` − 116 unless the collapsed one already is; half adds the summary and 8,
/// full adds summary, steps and 30; half never exceeds full. A non-finite `availableHeight`
/// leaves no room above the collapsed height (NaN) or none missing (+∞).
[[nodiscard]] RoutePanelHeights routePanelHeights(
    double headerH, double summaryH, double stepsH, double availableHeight);

/// A measured height replaces the stored one only when it is finite, not negative and more
/// than half a point away (so the panel and its content never chase each other).
[[nodiscard]] bool routePanelHeightMoved(double stored, double measured);

/// The status card's content, by precedence: waiting for a fix, planning, a failed request (any
/// text, the empty one too), choosing a start; else nothing.
enum class RouteStatusState { locating, loading, error, choosingStart, none };
[[nodiscard]] RouteStatusState routeStatusState(
    bool locatingForRoute, bool routeLoading, bool routeError, bool pickingStart);
/// "locating", "loading", "error", "choosingStart", "none".
[[nodiscard]] QString routeStatusStateName(RouteStatusState state);

/// The index of the first step on the floor the map shows (a step without level matches when
/// no level is shown); -1 when none is.
[[nodiscard]] int routeStepOnShownFloor(
    const QList<std::optional<QString>> &stepLevels, const std::optional<QString> &shownLevel);
/// The step the panel's summary shows: the one on the shown floor, else the first; -1 without
/// steps.
[[nodiscard]] int routeSummaryStep(
    const QList<std::optional<QString>> &stepLevels, const std::optional<QString> &shownLevel);
/// The floor a tapped step brings onto the map: none for a step without level, outdoors ("OUT")
/// or on the floor already shown.
[[nodiscard]] std::optional<QString> routeStepLevelToShow(
    const std::optional<QString> &stepLevel, const std::optional<QString> &shownLevel);
/// The line under a step's text: "Outside" for "OUT", else "Floor " and the level's name;
/// empty without a level.
[[nodiscard]] QString routeStepLevelLine(const std::optional<QString> &stepLevel, const QString &levelName);

/// Where the panel shows the route's warnings: at accessibility sizes with more than one
/// warning the first in the header and the rest in the summary; else all in the header.
struct RouteWarningSplit
{
    QStringList header;
    QStringList more;
};
[[nodiscard]] RouteWarningSplit splitRouteWarnings(const QStringList &warnings, bool accessibilitySize);

/// "Hide steps" while the panel is full, else "All steps (n)".
[[nodiscard]] QString routeStepsButtonLabel(int stepCount, bool full);

/// "Stairs or lift", "Prefer stairs", "Prefer lift"; and their symbols.
[[nodiscard]] QString routeVerticalName(RouteVertical vertical);
[[nodiscard]] QString routeVerticalSymbol(RouteVertical vertical);

} // namespace qvn
