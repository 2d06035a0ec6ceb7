// SPDX-License-Identifier: MIT
// Fuzz target: the walk graph loader, then every read-only operation on whatever it accepts.
// Any crash, sanitizer report or broken invariant (abort) is a finding.
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace qvn;

namespace {

// Treats input bytes as a graph document and checks the loader's promises before relying on them.
// Table sizes and index ranges are verified first, because the routing calls that follow index
// straight into those tables. Accepted graphs are then searched between spread node pairs, and
// each found path is turned into steps and an avoid mask. Snapping and the planner run last, on
// the first and last nodes. A failed check aborts, which works in builds where assert is compiled
// out.
void require(bool ok)
{
    if (!ok)
        std::abort();
}

void checkInvariants(const NavGraph &g)
{
    const std::size_t n = g.nodes.size(), m = g.edgeA.size(), s = g.shaftIsLift.size();
    require(g.edgeB.size() == m && g.edgeLen.size() == m && g.edgeKind.size() == m
        && g.edgeVerified.size() == m && g.edgeConf.size() == m && g.edgeRoom.size() == m
        && g.edgeAccess.size() == m && g.edgeCost.size() == m && g.edgeTime.size() == m
        && g.edgeShaft.size() == m);
    // Offsets need one entry more than there are nodes, and each edge is listed once per end, so
    // three edges must end at offset 6.
    require(g.adjStart.size() == n + 1 && g.adjStart.front() == 0 && std::size_t(g.adjStart.back()) == 2 * m);
    // Slot 0 must exist even in a graph without shafts, because edges outside any shaft refer to
    // it.
    require(s >= 1 && g.shaftBld.size() == s && g.shaftLon.size() == s && g.shaftLat.size() == s);
    require(g.roomIds.size() == g.roomNodes.size() && g.nodeRoom.size() == n);
    for (std::size_t e = 0; e < m; ++e) {
        require(
            g.edgeA[e] >= 0 && std::size_t(g.edgeA[e]) < n && g.edgeB[e] >= 0 && std::size_t(g.edgeB[e]) < n);
        require(g.edgeShaft[e] >= 0 && std::size_t(g.edgeShaft[e]) < s);
        // These comparisons are false for NaN, so NaN lengths and costs fail here too.
        require(g.edgeLen[e] >= 0 && g.edgeCost[e] >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string error;
    const auto graph
        = NavGraph::fromJson(std::string_view(reinterpret_cast<const char *>(data), size), &error);
    // A refused document must come with a reason.
    if (!graph) {
        require(!error.empty());
        return 0;
    }
    const NavGraph &g = *graph;
    checkInvariants(g);
    const int n = g.nodeCount();
    // An empty graph would make the modulo below divide by zero and front() undefined.
    if (n == 0)
        return 0;

    // Route a few pairs with every option, build their texts, and avoid their first edges.
    for (int pair = 0; pair < 3; ++pair) {
        // Spreads the pairs over the graph: with 10 nodes they are 0 to 9, 9 to 0 and 8 to 1.
        const int start = (pair * 7919) % n;
        const int goal = (n - 1 - pair * 104729 % n + n) % n;
        for (int tier = 1; tier <= 3; ++tier) {
            for (bool stepFree : { false, true }) {
                (void)g.isReachable(start, goal, tier, stepFree, pair == 1);
                // The search runs whatever isReachable answered, with the same room flag. The last
                // value cycles through 1, 2 and 0 for tiers 1, 2 and 3.
                NavGraph::SearchRequest req { start, goal, stepFree, tier, pair == 1, nullptr,
                    NavGraph::Vertical(tier % 3) };
                const auto result = g.search(req);
                if (!result)
                    continue;
                NavGraph::SegmentsRequest build;
                build.result = &*result;
                build.tier = tier;
                build.start = start;
                build.goal = goal;
                build.startLevel = g.nodes[std::size_t(start)].level;
                build.destinationLon = g.nodes[std::size_t(goal)].pos.lon + 0.001;
                build.destinationLat = g.nodes[std::size_t(goal)].pos.lat;
                build.goalDistance = 70;
                build.destinationName = "x";
                const RouteDTO route = g.segments(build);
                require(!route.steps.isEmpty());
                // A path from a node to itself may have no edge, as when the graph has a single
                // node.
                if (!result->edges.empty()) {
                    const int e = result->edges.front();
                    // Round trip: the identifier built from an edge's two ends must lead back to
                    // that edge.
                    const auto mask
                        = g.avoidMask({ g.edgeId(g.edgeA[std::size_t(e)], g.edgeB[std::size_t(e)]) });
                    require(mask && (*mask)[std::size_t(e)]);
                }
            }
        }
    }
    const NavLonLat p = g.nodes.front().pos;
    (void)g.snap(p.lon, p.lat, g.nodes.front().level, std::string("R"));
    (void)g.snap(p.lon + 0.01, p.lat, std::nullopt, std::nullopt);
    RouteQuery q;
    q.startLon = p.lon;
    q.startLat = p.lat;
    q.destinationLon = g.nodes.back().pos.lon;
    q.destinationLat = g.nodes.back().pos.lat;
    q.destinationLevel = g.nodes.back().level;
    // A room, where there is one, lets the planner reach its second snap without the room.
    q.destinationRoom = g.roomIds.empty() ? std::nullopt : std::optional(g.roomIds.front());
    q.avoid = { g.campus + ":" + g.nodes.front().id + "~" + g.nodes.back().id, "garbage", g.campus + ":~~" };
    (void)RoutePlanner::plan(g, q);
    return 0;
}
