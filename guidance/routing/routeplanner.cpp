// SPDX-License-Identifier: MIT
#include "guidance/routing/routeplanner.h"

#include <utility>
#include <vector>

namespace qvn {

// Turns a query into a built route: both ends are snapped to graph nodes, a lambda searches from
// the start to one goal node at a time, and the winning result goes to the segment builder. The
// start snap is shared by both goal attempts. A successful attempt fills the plan's result, tier,
// nodes and distances, which the build step then reads, so the build must come after it. Failures
// leave through one helper that also reports the reason.
const char *RoutePlanner::failureText(Failure failure)
{
    switch (failure) {
    case Failure::noGraphNodes:
        return "the walk graph has no connected nodes";
    case Failure::noRoute:
        // Falls out to the shared return, so a value outside the enumeration still yields a text.
        break;
    }
    return "no route between the start and the destination";
}

std::optional<RoutePlan> RoutePlanner::plan(const NavGraph &graph, const RouteQuery &query, Failure *failure)
{
    // The reason is written only if the caller passed a pointer for it, and only on failure.
    auto fail = [failure](Failure why) -> std::optional<RoutePlan> {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    const auto start = graph.snap(query.startLon, query.startLat, query.startLevel, std::nullopt);
    const auto goalInRoom = graph.snap(
        query.destinationLon, query.destinationLat, query.destinationLevel, query.destinationRoom);
    if (!start || !goalInRoom)
        return fail(Failure::noGraphNodes);

    const auto avoid = graph.avoidMask(query.avoid);
    std::vector<std::pair<int, int>> tried;
    RoutePlan plan;
    auto attempt = [&](const NavGraph::SnapResult &goal) -> bool {
        const std::pair<int, int> pair { start->node, goal.node };
        // Snapping without the room can land on the same goal node, and searching that pair again
        // would give the same refusal.
        for (const auto &seen : tried)
            if (seen == pair)
                return false;
        tried.push_back(pair);
        for (int tier = 1; tier <= 3; ++tier) {
            if (!graph.isReachable(start->node, goal.node, tier, query.stepFree, false))
                continue;
            NavGraph::SearchRequest request;
            request.start = start->node;
            request.goal = goal.node;
            request.stepFree = query.stepFree;
            request.tier = tier;
            // The request borrows the mask from avoid, which outlives each search made here.
            request.avoid = avoid ? &*avoid : nullptr;
            request.vertical = query.vertical;
            auto result = graph.search(request);
            // Counts a search even when it finds nothing; a tier refused by the reachability test
            // is not counted.
            ++plan.searches;
            if (!result)
                continue;
            plan.totalExpanded += result->expanded;
            plan.result = std::move(*result);
            plan.tier = tier;
            plan.start = start->node;
            plan.goal = goal.node;
            plan.startDistance = start->distanceM;
            plan.goalDistance = goal.distanceM;
            return true;
        }
        return false;
    };

    bool found = attempt(*goalInRoom);
    if (!found && query.destinationRoom) {
        if (const auto goal
            = graph.snap(query.destinationLon, query.destinationLat, query.destinationLevel, std::nullopt))
            found = attempt(*goal);
    }
    if (!found)
        return fail(Failure::noRoute);

    NavGraph::SegmentsRequest build;
    // Points into the local plan, which must stay in place until segments returns.
    build.result = &plan.result;
    build.tier = plan.tier;
    build.roomPassageClasses = false;
    build.start = plan.start;
    build.goal = plan.goal;
    build.startLevel = query.startLevel;
    build.destinationLevel = query.destinationLevel;
    build.startLon = query.startLon;
    build.startLat = query.startLat;
    build.destinationLon = query.destinationLon;
    build.destinationLat = query.destinationLat;
    build.startDistance = plan.startDistance;
    build.goalDistance = plan.goalDistance;
    build.levelName = query.levelName;
    build.destinationName = query.destinationName;
    build.verticalOrder = query.verticalOrder;
    plan.route = graph.segments(build);
    return plan;
}

} // namespace qvn
