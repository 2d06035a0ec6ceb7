// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/routing/navgraph.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace qvn {

/// A route request on the phone, as the navigation model makes it.
struct RouteQuery
{
    double startLon = 0;
    double startLat = 0;
    std::optional<std::string> startLevel;
    double destinationLon = 0;
    double destinationLat = 0;
    std::optional<std::string> destinationLevel;
    std::optional<std::string> destinationRoom;
    std::string destinationName;
    bool stepFree = false;
    NavGraph::Vertical vertical = NavGraph::Vertical::any;
    std::set<std::string> avoid; ///< route edge identifiers of avoided spots
    std::function<std::string(const std::string &)> levelName;
    std::function<std::optional<int>(const std::string &)> verticalOrder;
};

/// The route found for a `RouteQuery`, with what the search reports about it.
struct RoutePlan
{
    RouteDTO route;
    NavGraph::SearchResult result;
    int tier = 1;
    int start = -1;
    int goal = -1;
    double startDistance = 0; ///< snap distance of the start, metres
    double goalDistance = 0; ///< snap distance of the destination, metres
    int searches = 0; ///< A* searches run (tiers and passes)
    int totalExpanded = 0; ///< states expanded over all of them
};

/// Plans a route on the walk graph in the order the navigation model uses: snap the start on its
/// level (no room) and the destination on its level and in its room; try access tiers 1, 2, 3,
/// each with the cheap reachability test before A*; when no tier finds a route and the
/// destination named a room, snap it again without the room and repeat, skipping start and goal
/// pairs already tried. The first route found is built into a `RouteDTO` with the tier and both
/// snap distances (and no room-name function).
///
/// Pure and re-entrant: reads the immutable graph only; the query's functions are called on the
/// caller's thread.
class RoutePlanner
{
public:
    enum class Failure { noGraphNodes, noRoute };

    /// The plan, or the reason there is none.
    [[nodiscard]] static std::optional<RoutePlan> plan(
        const NavGraph &graph, const RouteQuery &query, Failure *failure = nullptr);
    /// Text of a failure as tools show it.
    [[nodiscard]] static const char *failureText(Failure failure);
};

} // namespace qvn
