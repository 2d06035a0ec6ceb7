// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/profilerecords.h"
#include "core/types/searchhitdto.h"
#include "navigate/navselection.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

struct AppConfig;

/// The navigate screen's presentation rules: which layers it shows, and the small numbers and
/// texts its parts derive from the model. Pure functions over values; QtCore only.

/// What decides the screen's layers, read from the model and the screen's view state.
struct NavScreenInputs
{
    bool guide = false; ///< a guide session exists (whatever its state)
    bool routeSession = false;
    bool routeLoading = false;
    bool routeError = false;
    bool pickingStart = false;
    bool locatingForRoute = false;
    bool searchActive = false;
    bool searchFocused = false;
    bool queryEmpty = true;
    bool listening = false; ///< dictation runs
    std::optional<NavMode> mode;
    bool friendsVisible = false; ///< at least one friend is shown on the map
};

/// The layer between the search overlay and the browse panel.
enum class NavModeLayer { guidance, route, browse };
/// The screen's states, in their order of precedence.
enum class NavScreenState { guiding, route, search, browseWithList, browse };

/// The search is active and the field has the focus, holds text, or dictation runs.
[[nodiscard]] bool navSearchEngaged(const NavScreenInputs &in);
/// Some route is being planned, shown or asked for a start.
[[nodiscard]] bool navRouteShown(const NavScreenInputs &in);
/// Guidance only with a route session: a guide without a route falls through to the route
/// test and then to browsing.
[[nodiscard]] NavModeLayer navModeLayer(const NavScreenInputs &in);
/// The browse panel's mode: none under any route condition, while searching or without a mode;
/// friends only while no friend is visible.
[[nodiscard]] std::optional<NavMode> navBrowseListMode(const NavScreenInputs &in);
[[nodiscard]] NavScreenState navScreenState(const NavScreenInputs &in);
[[nodiscard]] QString navScreenStateName(NavScreenState state);
[[nodiscard]] QString navModeLayerName(NavModeLayer layer);

/// The detail sheet's upper detent for a measured content height (points): height + 28 kept
/// within 190...330; `current` stays when the target is within 1 point of it (no feedback
/// loop between the sheet and its content). Non-finite heights keep `current`.
[[nodiscard]] double navDetailSheetHeight(double current, double contentHeight);
inline constexpr double kNavDetailSheetDefaultH = 330;

/// The empty result list's picture and text for a query without hits.
struct NavEmptySearch
{
    QString symbol;
    QString message;
};
/// Spaces and tabs (not line breaks) trimmed: three characters or more say "No results" with
/// `sampleRoomCode`, fewer ask to keep typing; the query is quoted as typed.
[[nodiscard]] NavEmptySearch navEmptySearch(const QString &query, const QString &sampleRoomCode);

/// Metres from `ref` to the hit on the local plane (mean-latitude scale); none unless the hit
/// has both coordinates and all numbers are finite.
[[nodiscard]] std::optional<double> navHitDistanceM(const SearchHitDTO &hit, NavLonLat ref);

/// The floor switcher's height for `levels` floors: 38 per floor and 6, at most 236.
[[nodiscard]] double navFloorSwitcherHeight(int levels);
/// A floor chip's look: selected wins over highlighted (a floor the route passes).
enum class NavFloorChipState { plain, highlighted, selected };
[[nodiscard]] NavFloorChipState navFloorChipState(bool selected, bool highlighted);

/// The search bar's measured height is taken only when it moved more than half a point.
[[nodiscard]] bool navSearchBarHeightMoved(double current, double measured);

} // namespace qvn
