// SPDX-License-Identifier: MIT
// Route search on the large generated campus (≥ 50k nodes, 150 buildings): graph load time,
// cross-campus route time and expansions, and the Boost Graph Library's astar_search and
// dijkstra_shortest_paths on the same graph with the same edge weights (without shaft states),
// as ratios. The summary counters are on BM_CrossCampusSummary.
#include "guidance/routing/navgraph.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

using namespace qvn;

namespace {

std::string graphPath()
{
    // The environment variable overrides the path compiled in through the macro of the same name.
    if (const char *env = std::getenv("QVN_ROUTING_GRAPH"))
        return env;
    return QVN_ROUTING_GRAPH;
}

const std::string &graphBytes()
{
    // Read once and kept for the life of the process, so that the load benchmark can parse the
    // same bytes repeatedly without touching the disk.
    static const std::string bytes = [] {
        std::ifstream in(graphPath(), std::ios::binary);
        if (!in) {
            std::fprintf(
                stderr, "bench_routing: cannot read %s (run campusgen --scale 50)\n", graphPath().c_str());
            std::exit(1);
        }
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

const NavGraph &graph()
{
    // Parsed on the first call and shared by the benchmarks. A graph that does not parse ends the
    // process, so callers need no check.
    static const auto g = [] {
        std::string error;
        auto loaded = NavGraph::fromJson(graphBytes(), &error);
        if (!loaded) {
            std::fprintf(stderr, "bench_routing: %s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return *g;
}

// Weight of an edge for the comparison: the search's weight at tier 1 without shaft states
// (edge cost plus the entrance penalty); edges a tier-1 search may not use are left out.
bool usableAtTier1(const NavGraph &g, int e)
{
    return g.edgeClass[0][std::size_t(e)] == 0;
}
double plainWeight(const NavGraph &g, int e)
{
    // An entrance edge of cost 8 weighs 23. The 15 must equal the penalty the search itself adds,
    // or the cost ratio in the summary compares different problems.
    return g.edgeCost[std::size_t(e)] + (g.edgeKind[std::size_t(e)] == NavGraph::Kind::entrance ? 15.0 : 0.0);
}

// Cross-campus pairs: corridor nodes in the westmost and eastmost tenth of the campus.
std::vector<std::pair<int, int>> crossCampusPairs(int count)
{
    const NavGraph &g = graph();
    std::vector<int> corridor;
    // Keeps indoor nodes that belong to no room and have at least one adjacency entry; an isolated
    // node could never be routed to.
    for (int v = 0; v < g.nodeCount(); ++v)
        if (g.nodeRoom[std::size_t(v)] < 0 && !g.nodeOutdoor[std::size_t(v)]
            && g.adjStart[std::size_t(v) + 1] > g.adjStart[std::size_t(v)])
            corridor.push_back(v);
    std::sort(corridor.begin(), corridor.end(),
        [&](int a, int b) { return g.nodePos[std::size_t(a)].lon < g.nodePos[std::size_t(b)].lon; });
    // With 5000 corridor nodes each end holds 500. At least ten are needed, since the draws below
    // take a remainder by this number. The two ends do not overlap, so a pair never has the same
    // node twice.
    const std::size_t tenth = corridor.size() / 10;
    std::mt19937 rng(7);
    std::vector<std::pair<int, int>> pairs;
    // Pairs whose ends lie in different components are thrown away, because ours() ends the
    // process when there is no route. The loop stops only at the full count, so some western and
    // eastern nodes must share a component.
    const auto &labels = g.comp[std::size_t(NavGraph::componentVariant(false, 1, false))];
    while (int(pairs.size()) < count) {
        const int a = corridor[rng() % tenth];
        // Counts back from the end of the sorted list: with 5000 nodes the index falls in 4500 to
        // 4999.
        const int b = corridor[corridor.size() - 1 - rng() % tenth];
        if (labels[std::size_t(a)] == labels[std::size_t(b)])
            pairs.emplace_back(a, b);
    }
    return pairs;
}

const std::vector<std::pair<int, int>> &pairs()
{
    // One fixed list, drawn with a constant seed, so that the three searches are timed on the same
    // routes in the same order.
    static const auto p = crossCampusPairs(40);
    return p;
}

using Csr = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, double>;

const Csr &bglGraph()
{
    static const Csr csr = [] {
        // Each usable edge becomes two arcs of equal weight, as the CSR graph is directed. Arcs
        // and weights are matched by position, so both must be pushed together.
        const NavGraph &g = graph();
        std::vector<std::pair<int, int>> arcs;
        std::vector<double> weights;
        for (int e = 0; e < g.edgeCount(); ++e) {
            if (!usableAtTier1(g, e))
                continue;
            const double w = plainWeight(g, e);
            arcs.emplace_back(g.edgeA[std::size_t(e)], g.edgeB[std::size_t(e)]);
            weights.push_back(w);
            arcs.emplace_back(g.edgeB[std::size_t(e)], g.edgeA[std::size_t(e)]);
            weights.push_back(w);
        }
        // The arcs come in edge order, hence the unsorted constructor, which walks the range more
        // than once. Passing the node count keeps nodes without arcs, so a vertex number equals
        // the NavGraph node number.
        return Csr(boost::edges_are_unsorted_multi_pass, arcs.begin(), arcs.end(), weights.begin(),
            std::size_t(g.nodeCount()));
    }();
    return csr;
}

// Thrown by the visitors to leave a Boost search at the goal; the library would otherwise go on
// until its queue is empty.
struct FoundGoal
{
};

struct GoalVisitor : boost::default_astar_visitor
{
    int goal;
    // Points at the caller's counter because Boost takes visitors by value: a count held in the
    // visitor would be lost with the copy.
    int *examined;
    void examine_vertex(std::size_t v, const Csr &) const
    {
        // Runs when a vertex is taken from the queue, so the goal itself is counted. Stopping here
        // rather than on discovery matters: only now is the goal's distance settled.
        ++*examined;
        if (int(v) == goal)
            throw FoundGoal {};
    }
};

// Same early exit as GoalVisitor, on the base that the Dijkstra interface expects.
struct GoalDijkstraVisitor : boost::default_dijkstra_visitor
{
    int goal;
    int *examined;
    void examine_vertex(std::size_t v, const Csr &) const
    {
        ++*examined;
        if (int(v) == goal)
            throw FoundGoal {};
    }
};

// Straight-line distance divided by the top speed: 300 m at a vmax of 1.5 gives 200. The route
// found is cheapest only if this never exceeds the true remaining cost, so no edge may cover
// ground faster than vmax. The entrance penalty only adds cost and cannot break that.
struct Heuristic : boost::astar_heuristic<Csr, double>
{
    const NavGraph *g;
    NavLonLat goal;
    double operator()(std::size_t v) const
    {
        const NavLonLat &p = g->nodePos[v];
        // Degrees are scaled to metres separately for each axis, with the graph's own factor for
        // longitude.
        const double dx = g->hx * (p.lon - goal.lon);
        const double dy = NavGraph::kHeuristicMetresPerDegLat * (p.lat - goal.lat);
        return std::sqrt(dx * dx + dy * dy) / g->vmax;
    }
};

struct BglRun
{
    double cost = 0;
    int examined = 0;
};

BglRun bglAStar(int start, int goal)
{
    const Csr &csr = bglGraph();
    const NavGraph &g = graph();
    const std::size_t n = num_vertices(csr);
    // Allocated on each call, so setting up these maps is part of the measured time.
    std::vector<std::size_t> pred(n);
    std::vector<double> dist(n), rank(n);
    std::vector<boost::default_color_type> color(n);
    BglRun run;
    Heuristic h;
    h.g = &g;
    h.goal = g.nodePos[std::size_t(goal)];
    GoalVisitor vis;
    vis.goal = goal;
    vis.examined = &run.examined;
    // The exception is the normal way out. The maps and the counter live outside the try block, so
    // they survive the unwinding and can be read afterwards.
    try {
        const auto index = get(boost::vertex_index, csr);
        boost::astar_search(csr, std::size_t(start), h,
            boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                .rank_map(boost::make_iterator_property_map(rank.begin(), index))
                .color_map(boost::make_iterator_property_map(color.begin(), index))
                .weight_map(get(boost::edge_bundle, csr))
                .visitor(vis));
    } catch (const FoundGoal &) {
    }
    run.cost = dist[std::size_t(goal)];
    return run;
}

BglRun bglDijkstra(int start, int goal)
{
    const Csr &csr = bglGraph();
    const std::size_t n = num_vertices(csr);
    std::vector<std::size_t> pred(n);
    std::vector<double> dist(n);
    BglRun run;
    GoalDijkstraVisitor vis;
    vis.goal = goal;
    vis.examined = &run.examined;
    try {
        const auto index = get(boost::vertex_index, csr);
        boost::dijkstra_shortest_paths(csr, std::size_t(start),
            boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                .weight_map(get(boost::edge_bundle, csr))
                .visitor(vis));
    } catch (const FoundGoal &) {
    }
    // Settled once the goal has been examined, as Dijkstra takes vertices in order of distance and
    // the weights must not be negative.
    run.cost = dist[std::size_t(goal)];
    return run;
}

NavGraph::SearchResult ours(int start, int goal)
{
    NavGraph::SearchRequest req;
    req.start = start;
    req.goal = goal;
    // The same tier that the Boost graph's edges were filtered for; change both together.
    req.tier = 1;
    auto r = graph().search(req);
    if (!r) {
        std::fprintf(stderr, "bench_routing: no route %d -> %d\n", start, goal);
        std::exit(1);
    }
    return *r;
}

// Fastest of `runs` timings of f, in milliseconds.
template <typename F> double bestMs(int runs, F &&f)
{
    // Larger than a real timing, so the first run replaces it; with runs at 0 it would be returned
    // as is.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        // The minimum is kept because interruptions by other work can only make a run slower.
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

double median(std::vector<double> v)
{
    // Sorts its own copy, so the caller's order stays. An even count averages the middle two: {4,
    // 1, 3, 2} gives 2.5; an empty list gives 0.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

void BM_GraphLoad(benchmark::State &state)
{
    const std::string &bytes = graphBytes();
    for (auto _ : state) {
        // The graph is destroyed at the end of each iteration, so the time includes freeing it.
        auto g = NavGraph::fromJson(bytes);
        benchmark::DoNotOptimize(g);
    }
    state.counters["nodes"] = graph().nodeCount();
    state.counters["edges"] = graph().edgeCount();
    state.counters["shafts"] = graph().shaftSlots() - 1;
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_GraphLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CrossCampusRoute(benchmark::State &state)
{
    // Fetched before the loop, so loading the graph and drawing the pairs are not timed.
    const auto &p = pairs();
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = ours(p[i].first, p[i].second);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % p.size();
    }
}
BENCHMARK(BM_CrossCampusRoute)->Unit(benchmark::kMillisecond);

void BM_BglAStar(benchmark::State &state)
{
    const auto &p = pairs();
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = bglAStar(p[i].first, p[i].second);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % p.size();
    }
}
BENCHMARK(BM_BglAStar)->Unit(benchmark::kMillisecond);

void BM_BglDijkstra(benchmark::State &state)
{
    const auto &p = pairs();
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = bglDijkstra(p[i].first, p[i].second);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % p.size();
    }
}
BENCHMARK(BM_BglDijkstra)->Unit(benchmark::kMillisecond);

// Per pair: fastest of 3 runs of each; median and worst over the pairs, expansions, ratios.
void BM_CrossCampusSummary(benchmark::State &state)
{
    // One entry per pair is appended to each list, all in the order of pairs().
    std::vector<double> oursMs, astarMs, dijkstraMs, oursExp, astarExp, dijkstraExp, costRatio;
    for (auto _ : state) {
        for (const auto &[a, b] : pairs()) {
            NavGraph::SearchResult r;
            BglRun ra, rd;
            // Each lambda leaves the result of its last run in r, ra or rd. The counts and costs
            // read below therefore come from one run, while the time is the best of three.
            oursMs.push_back(bestMs(3, [&] { r = ours(a, b); }));
            astarMs.push_back(bestMs(3, [&] { ra = bglAStar(a, b); }));
            dijkstraMs.push_back(bestMs(3, [&] { rd = bglDijkstra(a, b); }));
            oursExp.push_back(r.expanded);
            astarExp.push_back(ra.examined);
            dijkstraExp.push_back(rd.examined);
            // 1 means our route costs the same as the plain shortest path; 330 against 300 gives
            // 1.1.
            costRatio.push_back(r.cost / rd.cost);
        }
    }
    state.counters["ours_median_ms"] = median(oursMs);
    state.counters["ours_worst_ms"] = *std::max_element(oursMs.begin(), oursMs.end());
    state.counters["bgl_astar_median_ms"] = median(astarMs);
    state.counters["bgl_dijkstra_median_ms"] = median(dijkstraMs);
    // A ratio of the two medians, not the median of per-pair ratios: 2 ms against 8 ms gives 0.25,
    // and below 1 ours is faster.
    state.counters["ours_per_bgl_astar"] = median(oursMs) / median(astarMs);
    state.counters["ours_expanded_median"] = median(oursExp);
    state.counters["bgl_astar_examined_median"] = median(astarExp);
    state.counters["dijkstra_examined_median"] = median(dijkstraExp);
    // Turned the other way round from the time ratio: 30000 examined against 5000 expanded gives
    // 6, so larger favours ours.
    state.counters["dijkstra_per_ours_expanded"] = median(dijkstraExp) / median(oursExp);
    state.counters["cost_ours_per_plain_median"] = median(costRatio);
    state.counters["pairs"] = double(pairs().size());
}
// A single iteration already runs 40 pairs * 3 searches * 3 runs = 360 searches. Its reported time
// is that total; the findings are in the counters.
BENCHMARK(BM_CrossCampusSummary)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
