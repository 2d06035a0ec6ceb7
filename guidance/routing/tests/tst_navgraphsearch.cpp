// SPDX-License-Identifier: MIT
// Route search: A* against a plain Dijkstra over the same (node, shaft state) graph, reachability,
// step-free routes, snapping and avoided edges.
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"
#include "randomgraph.h"

#include <QtTest>
#include <limits>
#include <queue>
#include <thread>

using namespace qvn;
using K = NavGraph::Kind;
using C = NavGraph::Costs;

namespace {

struct Options
{
    int tier;
    bool stepFree;
    bool roomPassage;
    NavGraph::Vertical vertical;
    const std::vector<bool> *avoid;
};

// One transition of the state graph, written out plainly from the cost rules: returns false when
// the edge cannot be taken, else the cost and the next state.
bool transition(
    const NavGraph &g, const Options &o, int start, int goal, int v, int q, int e, double &cost, int &next)
{
    const int S = int(g.shaftIsLift.size());
    const K k = g.edgeKind[std::size_t(e)];
    if (o.stepFree && (k == K::stairs || k == K::stepsOut))
        return false;
    if (o.avoid && (*o.avoid)[std::size_t(e)])
        return false;
    const int w = g.edgeA[std::size_t(e)] == v ? g.edgeB[std::size_t(e)] : g.edgeA[std::size_t(e)];
    const int room = g.edgeRoom[std::size_t(e)];
    double mult;
    if (room >= 0 && (room == g.nodeRoom[std::size_t(start)] || room == g.nodeRoom[std::size_t(goal)])) {
        mult = C::ownRoomFactor;
    } else {
        const int c = g.edgeClass[o.roomPassage ? 1 : 0][std::size_t(e)];
        if (c > 0 && c >= o.tier)
            return false;
        mult = c > 0 ? C::restrictedFactor : 1.0;
    }
    const int sh = g.edgeShaft[std::size_t(e)];
    double wgt = (k == K::stairs && sh != 0 && sh == q)
        ? C::stairsLengthFactor * g.edgeLen[std::size_t(e)]
            * (g.edgeVerified[std::size_t(e)] ? 1.0 : C::unverifiedStairsFactor)
        : g.edgeCost[std::size_t(e)] + (k == K::entrance ? C::entrance : 0.0);
    const double stairsPen
        = (o.vertical == NavGraph::Vertical::lift && !o.stepFree) ? C::stairsWhenLiftPreferred : 0;
    const double liftPen
        = (o.vertical == NavGraph::Vertical::stairs && !o.stepFree) ? C::liftWhenStairsPreferred : C::lift;
    const bool inLift = q < S ? bool(g.shaftIsLift[std::size_t(q)]) : q == S + 1;
    const bool inShaft = q != 0 && q < S;
    next = q;
    if (sh != 0) {
        const bool lift = g.shaftIsLift[std::size_t(sh)];
        if (k == K::stairs)
            wgt += stairsPen;
        if (sh != q) {
            next = sh;
            if (q == 0)
                wgt += lift ? liftPen : 0;
            else if (lift == inLift)
                wgt += lift ? liftPen : C::stairwellChange;
            else
                // Between a stairwell and a lift: the lift's own penalty when entering a lift,
                // then the mix penalty, each added on its own so the sum rounds as the search's.
                wgt += (lift ? liftPen : 0), wgt += C::mix;
        }
    } else if (k == K::entrance && g.nodes[std::size_t(w)].level != "OUT") {
        next
            = (inShaft
                  && NavGraph::shaftBuildingCode(g.nodes[std::size_t(w)].level) == g.shaftBld[std::size_t(q)])
            ? q
            : 0;
    } else if (inShaft) {
        const double dx = g.hx * (g.nodes[std::size_t(w)].pos.lon - g.shaftLon[std::size_t(q)]);
        const double dy = NavGraph::kHeuristicMetresPerDegLat
            * (g.nodes[std::size_t(w)].pos.lat - g.shaftLat[std::size_t(q)]);
        if (dx * dx + dy * dy >= C::shaftRadiusM * C::shaftRadiusM)
            next = g.shaftIsLift[std::size_t(q)] ? S + 1 : S;
    }
    cost = mult * wgt;
    return true;
}

// Where (node, shaft state) sits in an array with a slot for every pair: a state is 0 (in no
// shaft), a shaft's slot, or one of the two after them (just left a stairwell, a lift).
struct StateSlots
{
    explicit StateSlots(const NavGraph &g)
        : perNode(std::size_t(g.shaftSlots()) + 2)
        , count(std::size_t(g.nodeCount()) * perNode)
    {
    }
    std::size_t operator()(int node, int state) const
    {
        return std::size_t(node) * perNode + std::size_t(state);
    }

    std::size_t perNode;
    std::size_t count;
};

// Plain Dijkstra over (node, state); the cheapest cost of reaching the goal in any state.
std::optional<double> referenceCost(const NavGraph &g, const Options &o, int start, int goal)
{
    if (start == goal)
        return 0.0;
    using Item = std::pair<double, std::pair<int, int>>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const StateSlots slot(g);
    std::vector<double> dist(slot.count, std::numeric_limits<double>::infinity());
    dist[slot(start, 0)] = 0;
    open.push({ 0, { start, 0 } });
    while (!open.empty()) {
        const auto [d, state] = open.top();
        open.pop();
        if (d > dist[slot(state.first, state.second)])
            continue;
        if (state.first == goal)
            return d;
        for (auto i = g.adjStart[std::size_t(state.first)]; i < g.adjStart[std::size_t(state.first) + 1];
             ++i) {
            const int e = g.adjEdge[std::size_t(i)];
            double c;
            int next;
            if (!transition(g, o, start, goal, state.first, state.second, e, c, next))
                continue;
            const std::pair<int, int> to { g.otherEnd(e, state.first), next };
            if (double &best = dist[slot(to.first, to.second)]; d + c < best) {
                best = d + c;
                open.push({ d + c, to });
            }
        }
    }
    return std::nullopt;
}

// The route search written out plainly from its rules: the same states, transitions, heuristic and
// open-list order (f, g, node, edge, state), with an array of every state's record and a
// std::priority_queue for the open list. Every item differs from every other in that order (an
// item is only pushed for a state at a strictly lower g), so any correct priority queue pops the
// same sequence: the result, including `expanded`, must equal the graph's search exactly.
std::optional<NavGraph::SearchResult> referenceSearch(
    const NavGraph &g, const Options &o, int start, int goal)
{
    if (start == goal)
        return NavGraph::SearchResult {};
    const NavLonLat target = g.nodes[std::size_t(goal)].pos;
    const double invVmax = 1.0 / g.vmax; // the search multiplies by the reciprocal of vmax
    auto h = [&](int v) {
        const double dx = g.hx * (g.nodes[std::size_t(v)].pos.lon - target.lon);
        const double dy
            = NavGraph::kHeuristicMetresPerDegLat * (g.nodes[std::size_t(v)].pos.lat - target.lat);
        return std::sqrt(dx * dx + dy * dy) * invVmax;
    };
    struct Record
    {
        double g;
        int parent, edge, state;
    };
    std::vector<Record> records { { 0.0, -1, -1, 0 } };
    const StateSlots stateSlot(g);
    std::vector<int> slotOf(stateSlot.count, -1); // index into records
    slotOf[stateSlot(start, 0)] = 0;
    // Ordered by f, g, node, edge, state (then the record, which never decides).
    struct Item
    {
        double f, g;
        int node, edge, state, slot;
        bool operator>(const Item &o) const
        {
            if (f != o.f)
                return f > o.f;
            if (g != o.g)
                return g > o.g;
            if (node != o.node)
                return node > o.node;
            if (edge != o.edge)
                return edge > o.edge;
            if (state != o.state)
                return state > o.state;
            return slot > o.slot;
        }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    open.push({ h(start), 0.0, start, -1, 0, 0 });
    int expanded = 0;
    while (!open.empty()) {
        const Item item = open.top();
        open.pop();
        const int slot = item.slot, v = item.node, q = item.state;
        const double gItem = item.g;
        if (gItem > records[std::size_t(slot)].g)
            continue;
        if (v == goal) {
            NavGraph::SearchResult r;
            r.cost = records[std::size_t(slot)].g;
            r.expanded = expanded;
            for (int s = slot; records[std::size_t(s)].parent != -1; s = records[std::size_t(s)].parent) {
                r.edges.insert(r.edges.begin(), records[std::size_t(s)].edge);
                r.states.insert(r.states.begin(), records[std::size_t(s)].state);
            }
            return r;
        }
        ++expanded;
        for (auto i = g.adjStart[std::size_t(v)]; i < g.adjStart[std::size_t(v) + 1]; ++i) {
            const int e = g.adjEdge[std::size_t(i)];
            double c;
            int next;
            if (!transition(g, o, start, goal, v, q, e, c, next))
                continue;
            const int w = g.otherEnd(e, v);
            const double cost = gItem + c;
            int &to = slotOf[stateSlot(w, next)];
            if (to >= 0) {
                if (!(records[std::size_t(to)].g > cost))
                    continue;
                records[std::size_t(to)] = { cost, slot, e, next };
            } else {
                to = int(records.size());
                records.push_back({ cost, slot, e, next });
            }
            open.push({ cost + h(w), cost, w, e, next, to });
        }
    }
    return std::nullopt;
}

// A regular campus where many open-list items tie on f and g: two buildings of three floors, each
// floor a 6 × 6 lattice of 10 m corridors, stairwells at x = 1 and x = 5, a lift at x = 2, a room,
// and an outdoor row with entrances. Mirrored nodes have equal heuristics and equal costs, so the
// order among them is decided by node, edge and state; from x = 3 on the top floor down to x = 3
// on the ground floor both stairwells give the same cost, and the goal's two states (one per
// stairwell) tie on f, g and node, so the edge decides.
std::string latticeCampusJson()
{
    nlohmann::json nodes = nlohmann::json::array(), edges = nlohmann::json::array();
    const double lon0 = 11.5, lat0 = 48.1, step = 0.0001;
    auto id = [](int b, int f, int x, int y) {
        return "b" + std::to_string(b) + "f" + std::to_string(f) + "x" + std::to_string(x) + "y"
            + std::to_string(y);
    };
    for (int b = 0; b < 2; ++b)
        for (int f = 0; f < 3; ++f)
            for (int x = 0; x < 6; ++x)
                for (int y = 0; y < 6; ++y) {
                    nodes.push_back({ id(b, f, x, y), lon0 + (8 * b + x) * step, lat0 + y * step,
                        "tavrin.B" + std::to_string(b) + "." + std::to_string(f) });
                    const bool inRoom = b == 0 && f == 1 && x >= 3 && y >= 3;
                    auto corridor = [&](int x2, int y2) {
                        if (inRoom && x2 >= 3 && y2 >= 3)
                            edges.push_back(
                                { id(b, f, x, y), id(b, f, x2, y2), 10, "corridor", true, 1, "R1", "staff" });
                        else
                            edges.push_back({ id(b, f, x, y), id(b, f, x2, y2), 10, "corridor", true });
                    };
                    if (x > 0)
                        corridor(x - 1, y);
                    if (y > 0)
                        corridor(x, y - 1);
                    if (f > 0) {
                        if ((x == 1 || x == 5) && (y == 0 || y == 5))
                            edges.push_back({ id(b, f - 1, x, y), id(b, f, x, y), 4, "stairs", true });
                        if (x == 2 && (y == 0 || y == 5))
                            edges.push_back({ id(b, f - 1, x, y), id(b, f, x, y), 3, "lift", true });
                    }
                }
    for (int x = 0; x < 14; ++x) {
        nodes.push_back({ "o" + std::to_string(x), lon0 + x * step, lat0 - 2 * step, nullptr });
        if (x > 0)
            edges.push_back(
                { "o" + std::to_string(x - 1), "o" + std::to_string(x), 10, x % 3 ? "path" : "road", true });
    }
    for (int b = 0; b < 2; ++b)
        for (int x : { 1, 4 })
            edges.push_back({ "o" + std::to_string(8 * b + x), id(b, 0, x, 0), 20, "entrance", true });
    return nlohmann::json {
        { "nodes", nodes }, { "edges", edges }, { "campus", "tavrin" }, { "schema", 2 }
    }.dump();
}

// Cost of a found path replayed through the transitions, checking its recorded states.
double replay(
    const NavGraph &g, const Options &o, int start, int goal, const NavGraph::SearchResult &r, bool &ok)
{
    ok = r.edges.size() == r.states.size();
    double total = 0;
    int v = start, q = 0;
    for (std::size_t i = 0; ok && i < r.edges.size(); ++i) {
        double c = 0; // left unset by an edge that is not incident
        int next = q;
        const int e = r.edges[i];
        const bool incident = g.edgeA[std::size_t(e)] == v || g.edgeB[std::size_t(e)] == v;
        ok = incident && transition(g, o, start, goal, v, q, e, c, next) && next == r.states[i];
        total += c;
        v = g.otherEnd(e, v);
        q = next;
    }
    ok = ok && v == goal;
    return total;
}

std::shared_ptr<const NavGraph> loadGraph(const char *json)
{
    return NavGraph::fromJson(json);
}

} // namespace

class TestNavGraphSearch : public QObject
{
    Q_OBJECT

private slots:
    void aStarEqualsDijkstra_data()
    {
        QTest::addColumn<uint>("seed");
        for (uint seed = 1; seed <= 10; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    // Every tier, step-free flag, class table, vertical preference and avoid mask; random pairs.
    void aStarEqualsDijkstra()
    {
        QFETCH(uint, seed);
        const auto g
            = NavGraph::fromJson(test::randomGraphJson(seed, { 2 + int(seed % 2), 3, 7, 5, seed % 4 == 0 }));
        QVERIFY(g);
        std::mt19937 rng(seed * 7919u);
        std::vector<bool> avoid(std::size_t(g->edgeCount()), false);
        for (std::size_t e = 0; e < avoid.size(); e += 5)
            avoid[e] = true;
        int found = 0, compared = 0;
        for (int pair = 0; pair < 25; ++pair) {
            const int start = int(rng() % std::uint32_t(g->nodeCount()));
            const int goal = int(rng() % std::uint32_t(g->nodeCount()));
            for (int tier = 1; tier <= 3; ++tier)
                for (bool stepFree : { false, true })
                    for (bool roomPassage : { false, true })
                        for (auto vertical :
                            { NavGraph::Vertical::any, NavGraph::Vertical::stairs, NavGraph::Vertical::lift })
                            for (const std::vector<bool> *mask :
                                { static_cast<const std::vector<bool> *>(nullptr),
                                    static_cast<const std::vector<bool> *>(&avoid) }) {
                                const Options o { tier, stepFree, roomPassage, vertical, mask };
                                NavGraph::SearchRequest req { start, goal, stepFree, tier, roomPassage, mask,
                                    vertical };
                                const auto result = g->search(req);
                                const auto reference = referenceCost(*g, o, start, goal);
                                const QString where = QStringLiteral(
                                    "%1->%2 tier %3 stepFree %4 rooms %5 vertical %6 avoid %7")
                                                          .arg(start)
                                                          .arg(goal)
                                                          .arg(tier)
                                                          .arg(stepFree)
                                                          .arg(roomPassage)
                                                          .arg(verticalText(vertical))
                                                          .arg(mask != nullptr);
                                QVERIFY2(result.has_value() == reference.has_value(), qPrintable(where));
                                ++compared;
                                if (!result)
                                    continue;
                                ++found;
                                QVERIFY2(
                                    std::abs(result->cost - *reference) <= 1e-9 * std::max(1.0, *reference),
                                    qPrintable(where
                                        + QStringLiteral(" cost %1 vs %2")
                                              .arg(result->cost)
                                              .arg(*reference)));
                                bool ok = false;
                                const double replayed = replay(*g, o, start, goal, *result, ok);
                                QVERIFY2(ok, qPrintable(where + " path does not replay"));
                                QVERIFY(std::abs(replayed - result->cost) <= 1e-9 * std::max(1.0, replayed));
                                QVERIFY2(g->isReachable(start, goal, tier, stepFree, roomPassage),
                                    qPrintable(where));
                                if (stepFree)
                                    for (int e : result->edges)
                                        QVERIFY(g->edgeKind[std::size_t(e)] != K::stairs
                                            && g->edgeKind[std::size_t(e)] != K::stepsOut);
                                if (start == goal)
                                    QCOMPARE(result->expanded, 0);
                            }
        }
        // The random graphs must exercise both outcomes.
        QVERIFY(found > compared / 10);
        QVERIFY(found < compared);
    }

    // The search against the plain reference above, field by field: cost, edges, states and
    // expanded. This guards the open-list order and every cost rule bit for bit; the Dijkstra
    // comparison above only checks the optimal cost.
    void searchEqualsPlainReference_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::newRow("lattice with ties") << 0u;
        for (uint seed = 1; seed <= 3; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << seed;
    }

    void searchEqualsPlainReference()
    {
        QFETCH(uint, seed);
        const auto g = NavGraph::fromJson(
            seed == 0 ? latticeCampusJson() : test::randomGraphJson(seed, { 6, 4, 24, 16, seed == 2 }));
        QVERIFY(g);
        std::mt19937 rng(seed * 104729u + 1);
        std::vector<bool> avoid(std::size_t(g->edgeCount()), false);
        for (std::size_t e = 3; e < avoid.size(); e += 7)
            avoid[e] = true;
        int found = 0, searches = 0;
        for (int pair = 0; pair < 12; ++pair) {
            int start = int(rng() % std::uint32_t(g->nodeCount()));
            int goal = int(rng() % std::uint32_t(g->nodeCount()));
            if (seed == 0 && pair == 0) {
                start = g->nodeIndex.at("b0f2x3y0");
                goal = g->nodeIndex.at("b0f0x3y0");
            }
            for (int tier = 1; tier <= 3; ++tier)
                for (bool stepFree : { false, true })
                    for (bool roomPassage : { false, true })
                        for (auto vertical :
                            { NavGraph::Vertical::any, NavGraph::Vertical::stairs, NavGraph::Vertical::lift })
                            for (const std::vector<bool> *mask :
                                { static_cast<const std::vector<bool> *>(nullptr),
                                    static_cast<const std::vector<bool> *>(&avoid) }) {
                                const Options o { tier, stepFree, roomPassage, vertical, mask };
                                const NavGraph::SearchRequest req { start, goal, stepFree, tier, roomPassage,
                                    mask, vertical };
                                const auto result = g->search(req);
                                const auto reference = referenceSearch(*g, o, start, goal);
                                const QString where = QStringLiteral(
                                    "%1->%2 tier %3 stepFree %4 rooms %5 vertical %6 avoid %7")
                                                          .arg(start)
                                                          .arg(goal)
                                                          .arg(tier)
                                                          .arg(stepFree)
                                                          .arg(roomPassage)
                                                          .arg(verticalText(vertical))
                                                          .arg(mask != nullptr);
                                ++searches;
                                QVERIFY2(result.has_value() == reference.has_value(), qPrintable(where));
                                if (!result)
                                    continue;
                                ++found;
                                QVERIFY2(result->cost == reference->cost, qPrintable(where));
                                QVERIFY2(result->expanded == reference->expanded,
                                    qPrintable(where
                                        + QStringLiteral(" expanded %1 vs %2")
                                              .arg(result->expanded)
                                              .arg(reference->expanded)));
                                QVERIFY2(result->edges == reference->edges, qPrintable(where + " edges"));
                                QVERIFY2(result->states == reference->states, qPrintable(where + " states"));
                            }
        }
        QVERIFY(found > searches / 4);
    }

    // Searches reuse working memory from a pool in the graph; several at once on different
    // threads must still each get the result of a search run alone.
    void concurrentSearchesMatchSequential()
    {
        const auto g = NavGraph::fromJson(test::randomGraphJson(5, { 6, 4, 24, 16, false }));
        QVERIFY(g);
        std::vector<NavGraph::SearchRequest> requests;
        std::mt19937 rng(99);
        for (int i = 0; i < 64; ++i) {
            NavGraph::SearchRequest req;
            req.start = int(rng() % std::uint32_t(g->nodeCount()));
            req.goal = int(rng() % std::uint32_t(g->nodeCount()));
            req.tier = 1 + i % 3;
            req.stepFree = i % 5 == 0;
            req.vertical = NavGraph::Vertical(i % 3);
            requests.push_back(req);
        }
        std::vector<std::optional<NavGraph::SearchResult>> alone;
        for (const auto &req : requests)
            alone.push_back(g->search(req));
        std::vector<int> mismatches(4, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 5; ++round)
                    for (std::size_t i = std::size_t(t); i < requests.size(); i += 2) {
                        const auto r = g->search(requests[i]);
                        const auto &a = alone[i];
                        if (r.has_value() != a.has_value()
                            || (r
                                && (r->cost != a->cost || r->edges != a->edges || r->states != a->states
                                    || r->expanded != a->expanded)))
                            ++mismatches[std::size_t(t)];
                    }
            });
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(mismatches, std::vector<int>(4, 0));
    }

    void costRules_data()
    {
        // A line of nodes through building A: corridor c0 - stairwell s1..s3 (floors 1-3) - and a
        // lift l1-l2 beside it; each row asks for one route and its exact cost.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<bool>("stepFree");
        QTest::addColumn<double>("cost");
        // Two verified flights of 5 m: max(10, 8) then 2·5 in the same stairwell.
        QTest::newRow("same stairwell") << "s1"
                                        << "s3" << 0 << false << 20.0;
        // With the lift preference every stairs edge in a shaft costs its penalty more.
        QTest::newRow("lift preference on stairs")
            << "s1"
            << "s3" << 2 << false << 20.0 + 2 * C::stairsWhenLiftPreferred;
        // Lift 4 m: 4 + 5 s plus the boarding penalty, the higher one with the stairs preference.
        QTest::newRow("lift any") << "l1"
                                  << "l2" << 0 << false << 9.0 + C::lift;
        QTest::newRow("lift stairs preference") << "l1"
                                                << "l2" << 1 << false << 9.0 + C::liftWhenStairsPreferred;
        QTest::newRow("lift step-free ignores preference") << "l1"
                                                           << "l2" << 1 << true << 9.0 + C::lift;
        // Unverified flights: 1.5·max(2L, 8) first, then 2 · 1.5 s per metre in the same
        // stairwell.
        QTest::newRow("unverified flights")
            << "u1"
            << "u3" << 0 << false
            << C::unverifiedStairsFactor * 8 + C::stairsLengthFactor * C::unverifiedStairsFactor * 3;
    }

    void costRules()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, vertical);
        QFETCH(bool, stepFree);
        QFETCH(double, cost);
        const auto g = loadGraph(R"({"nodes":[
            ["s1",11,48,"tavrin.A.1"],["s2",11,48,"tavrin.A.2"],["s3",11,48,"tavrin.A.3"],
            ["l1",11,48,"tavrin.A.1"],["l2",11,48,"tavrin.A.2"],
            ["u1",11.01,48,"tavrin.B.1"],["u2",11.01,48,"tavrin.B.2"],["u3",11.01,48,"tavrin.B.3"]],
          "edges":[["s1","s2",5,"stairs",true],["s2","s3",5,"stairs",true],["l1","l2",4,"lift",true],
                   ["u1","u2",3,"stairs"],["u2","u3",3,"stairs"]]})");
        QVERIFY(g);
        NavGraph::SearchRequest req;
        req.start = g->nodeIndex.at(from.toStdString());
        req.goal = g->nodeIndex.at(to.toStdString());
        req.vertical = NavGraph::Vertical(vertical);
        req.stepFree = stepFree;
        const auto r = g->search(req);
        QVERIFY(r);
        QCOMPARE(r->cost, cost);
    }

    void shaftStates()
    {
        // Stairwell A (a1-a2) and stairwell B (b1-b2) on the same floors, 100 m apart, a lift L.
        // Walking 100 m from A's top leaves the stairwell (state S); taking B then counts as a
        // change of stairwell; coming back to A within 30 m does not.
        const auto g = loadGraph(R"({"nodes":[
            ["a1",11.0,48.0,"tavrin.A.1"],["a2",11.0,48.0,"tavrin.A.2"],["near",11.0,48.0001,"tavrin.A.2"],
            ["far",11.0,48.0009,"tavrin.A.2"],["b2",11.0,48.0009,"tavrin.A.2"],["b3",11.0,48.0009,"tavrin.A.3"],
            ["a3",11.0,48.0,"tavrin.A.3"]],
          "edges":[["a1","a2",4,"stairs",true],["a2","near",20,"corridor",true],["near","far",100,"corridor",true],
                   ["far","b2",0,"corridor",true],["b2","b3",4,"stairs",true],
                   ["a2","a3",4,"stairs",true]]})");
        QVERIFY(g);
        const int S = g->shaftSlots();
        QCOMPARE(S, 3);
        NavGraph::SearchRequest req;
        req.start = g->nodeIndex.at("a1");
        req.goal = g->nodeIndex.at("b3");
        auto r = g->search(req);
        QVERIFY(r);
        // 8 (first flight) + 120/1.2 + 0 + 8 + the stairwell change.
        QCOMPARE(r->cost, 8.0 + 100.0 + 8.0 + C::stairwellChange);
        const auto stairwellA = g->edgeShaft[0];
        QCOMPARE(r->states, (std::vector<int> { stairwellA, stairwellA, S, S, g->edgeShaft[4] }));
        // a1 -> a3 stays in stairwell A: 8 + 2·4.
        req.goal = g->nodeIndex.at("a3");
        r = g->search(req);
        QVERIFY(r);
        QCOMPARE(r->cost, 16.0);
        QCOMPARE(r->expanded >= 1, true);
        // Start equals goal.
        req.goal = req.start;
        r = g->search(req);
        QVERIFY(r);
        QCOMPARE(r->cost, 0.0);
        QVERIFY(r->edges.empty());
        QCOMPARE(r->expanded, 0);
    }

    void entranceKeepsShaftInSameBuilding_data()
    {
        QTest::addColumn<QString>("insideLevel");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("same building") << "tavrin.A.2" << true;
        QTest::newRow("other building") << "tavrin.B.2" << false;
    }

    void entranceKeepsShaftInSameBuilding()
    {
        QFETCH(QString, insideLevel);
        QFETCH(bool, keeps);
        const QByteArray json
            = QStringLiteral(R"({"nodes":[["a1",11,48,"tavrin.A.1"],["a2",11,48,"tavrin.A.2"],
            ["o",11,48,"OUT"],["i",11,48,"%1"]],
            "edges":[["a1","a2",4,"stairs",true],["a2","o",1,"entrance",true],["o","i",1,"entrance",true]]})")
                  .arg(insideLevel)
                  .toUtf8();
        const auto g = NavGraph::fromJson(json.toStdString());
        QVERIFY(g);
        NavGraph::SearchRequest req;
        req.start = g->nodeIndex.at("a1");
        req.goal = g->nodeIndex.at("i");
        const auto r = g->search(req);
        QVERIFY(r);
        const int shaft = g->edgeShaft[0];
        // The outdoor node is near the shaft: the state stays; entering indoors decides.
        QCOMPARE(r->states, (std::vector<int> { shaft, shaft, keeps ? shaft : 0 }));
    }

    void roomsAndTiers()
    {
        // Start s in room S; corridor blocked, the only way runs through room X (class 1) and a
        // staff corridor (class 2) towards goal t.
        const auto g = loadGraph(R"({"nodes":[["s",11,48,"L"],["d",11,48.0001,"L"],["x",11,48.0002,"L"],
            ["y",11,48.0003,"L"],["t",11,48.0004,"L"]],
          "edges":[["s","d",10,"room_access",true,1,"S"],["d","x",10,"corridor",true],
                   ["x","y",10,"room_access",true,1,"X"],["y","t",10,"corridor",true,1,null,"staff"]]})");
        QVERIFY(g);
        const int s = g->nodeIndex.at("s"), t = g->nodeIndex.at("t"), y = g->nodeIndex.at("y");
        QCOMPARE(g->nodeRoom[std::size_t(s)], 0);
        NavGraph::SearchRequest req { s, y, false, 1, false, nullptr, NavGraph::Vertical::any };
        QVERIFY(!g->isReachable(s, y, 1, false, false));
        QVERIFY(!g->search(req));
        req.tier = 2;
        QVERIFY(g->isReachable(s, y, 2, false, false));
        auto r = g->search(req);
        QVERIFY(r);
        // Start room edge at its factor, corridor at 1, room X restricted (times 10/1.2 each).
        QCOMPARE(r->cost, (C::ownRoomFactor + 1 + C::restrictedFactor) * 10 / 1.2);
        req.goal = t;
        QVERIFY(!g->isReachable(s, t, 2, false, false));
        QVERIFY(!g->search(req));
        req.tier = 3;
        QVERIFY(g->isReachable(s, t, 3, false, false));
        r = g->search(req);
        QVERIFY(r);
        QCOMPARE(r->cost, (C::ownRoomFactor + 1 + 2 * C::restrictedFactor) * 10 / 1.2);
    }

    void snap_data()
    {
        QTest::addColumn<double>("dNorth");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("node");
        QTest::addColumn<double>("distance");
        // Nodes (metres north of the origin): o1 0 (OUT), c 300 (L, corridor), r and r2 305 inside
        // room R, doors d 310 and dd 320 of room D (no node inside D), far 1000 (OUT), iso 50
        // (no edge).
        QTest::newRow("room inside") << 300.0 << "L"
                                     << "R"
                                     << "r" << 5.0;
        QTest::newRow("room doors only") << 300.0 << "L"
                                         << "D"
                                         << "d" << 10.0;
        QTest::newRow("unknown room penalised 10") << 303.0 << "L"
                                                   << "nope"
                                                   << "c" << 3.0;
        QTest::newRow("no room penalised 3") << 303.5 << "L"
                                             << ""
                                             << "c" << 3.5;
        QTest::newRow("inside room close enough") << 305.4 << "L"
                                                  << ""
                                                  << "r" << 0.4;
        QTest::newRow("outdoors near") << 100.0 << ""
                                       << ""
                                       << "o1" << 100.0;
        QTest::newRow("outdoors far falls back") << 160.0 << ""
                                                 << ""
                                                 << "c" << 140.0;
        QTest::newRow("unknown level falls back") << 1000.0 << "Z"
                                                  << ""
                                                  << "far" << 0.0;
    }

    void snap()
    {
        QFETCH(double, dNorth);
        QFETCH(QString, level);
        QFETCH(QString, room);
        QFETCH(QString, node);
        QFETCH(double, distance);
        const double m = 1.0 / 111132.0;
        const QByteArray json
            = QStringLiteral(R"({"nodes":[["o1",11,48,"OUT"],["c",11,%1,"L"],["r",11,%2,"L"],
             ["d",11,%3,"L"],["far",11,%4,"OUT"],["iso",11,%5,"L"],["r2",11,%2,"L"],["dd",11,%6,"L"]],
           "edges":[["o1","far",700,"path"],["c","d",10,"corridor"],["c","r",5,"room_access",true,1,"R"],
                    ["r","r2",1,"room_access",true,1,"R"],["d","dd",10,"room_access",true,1,"D"],
                    ["dd","c",20,"corridor"]]})")
                  .arg(48 + 300 * m, 0, 'g', 17)
                  .arg(48 + 305 * m, 0, 'g', 17)
                  .arg(48 + 310 * m, 0, 'g', 17)
                  .arg(48 + 1000 * m, 0, 'g', 17)
                  .arg(48 + 50 * m, 0, 'g', 17)
                  .arg(48 + 320 * m, 0, 'g', 17)
                  .toUtf8();
        const auto g = NavGraph::fromJson(json.toStdString());
        QVERIFY(g);
        const auto snapped = g->snap(11, 48 + dNorth * m,
            level.isEmpty() ? std::nullopt : std::optional(level.toStdString()),
            room.isEmpty() ? std::nullopt : std::optional(room.toStdString()));
        QVERIFY(snapped);
        QCOMPARE(QString::fromStdString(g->nodes[std::size_t(snapped->node)].id), node);
        QVERIFY2(
            std::abs(snapped->distanceM - distance) < 1e-6, qPrintable(QString::number(snapped->distanceM)));
    }

    void snapWithoutEdges()
    {
        const auto g = loadGraph(R"({"nodes":[["a",11,48,"L"]],"edges":[]})");
        QVERIFY(g);
        QVERIFY(!g->snap(11, 48, std::string("L"), std::nullopt));
    }

    void avoidMask_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("closed"); // edge indices, "" for no mask
        QTest::newRow("empty set") << QStringList {} << "";
        QTest::newRow("one edge") << QStringList { "tavrin:1~2" } << "0";
        QTest::newRow("reversed order") << QStringList { "tavrin:2~1" } << "0";
        QTest::newRow("parallel edges") << QStringList { "tavrin:2~3" } << "1 2";
        QTest::newRow("other campus") << QStringList { "north:1~2" } << "";
        QTest::newRow("no tilde") << QStringList { "tavrin:12" } << "";
        QTest::newRow("unknown node") << QStringList { "tavrin:1~9" } << "";
        QTest::newRow("no edge between") << QStringList { "tavrin:1~3" } << "";
        QTest::newRow("tilde in node id") << QStringList { "tavrin:3~x~y" } << "3";
        QTest::newRow("as written by edgeId") << QStringList { "tavrin:01~1" } << "4";
    }

    void avoidMask()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, closed);
        const auto g = loadGraph(
            R"({"nodes":[["1",11,48,"L"],["2",11,48,"L"],["3",11,48,"L"],["x~y",11,48,"L"],["01",11,48,"L"]],
          "edges":[["1","2",1,"corridor"],["2","3",1,"corridor"],["3","2",2,"corridor"],["x~y","3",1,"corridor"],
                   ["1","01",1,"corridor"]]})");
        QVERIFY(g);
        std::set<std::string> set;
        for (const QString &id : ids)
            set.insert(id.toStdString());
        const auto mask = g->avoidMask(set);
        QStringList got;
        if (mask)
            for (std::size_t e = 0; e < mask->size(); ++e)
                if ((*mask)[e])
                    got << QString::number(e);
        QCOMPARE(got.join(' '), closed);
        // Every edge can be avoided by the identifier the graph writes for it.
        for (int e = 0; e < g->edgeCount(); ++e) {
            const auto own = g->avoidMask({ g->edgeId(g->edgeA[std::size_t(e)], g->edgeB[std::size_t(e)]) });
            QVERIFY(own && (*own)[std::size_t(e)]);
        }
    }

    void plannerTriesTiersThenWithoutRoom()
    {
        // Destination room Z (node z2 inside it) lies behind a staff corridor: tiers 1 and 2 are
        // refused by the reachability test, tier 3 finds the route.
        const auto g = loadGraph(
            R"({"nodes":[["a",11,48,"L"],["b",11,48.0001,"L"],["z",11,48.0002,"L"],["z2",11,48.0002,"L"]],
          "edges":[["a","b",11,"corridor",true],["b","z",11,"corridor",true,1,null,"staff"],
                   ["z","z2",1,"room_access",true,1,"Z"]]})");
        QVERIFY(g);
        RouteQuery q;
        q.startLon = 11;
        q.startLat = 48;
        q.startLevel = "L";
        q.destinationLon = 11;
        q.destinationLat = 48.0002;
        q.destinationLevel = "L";
        q.destinationRoom = "Z";
        q.destinationName = "Z";
        RoutePlanner::Failure failure {};
        auto plan = RoutePlanner::plan(*g, q, &failure);
        QVERIFY(plan);
        QCOMPARE(plan->tier, 3);
        QCOMPARE(plan->searches, 1); // tiers 1 and 2 were refused by the reachability test
        // Avoiding the staff corridor: no tier reaches the room; the second pass snaps without the
        // room (to z, the room's door) and fails as well.
        q.avoid = { "tavrin:b~z" };
        plan = RoutePlanner::plan(*g, q, &failure);
        QVERIFY(!plan);
        QCOMPARE(failure, RoutePlanner::Failure::noRoute);
        // Empty graph: nothing to snap to.
        const auto empty = loadGraph(R"({"nodes":[],"edges":[]})");
        QVERIFY(!RoutePlanner::plan(*empty, q, &failure));
        QCOMPARE(failure, RoutePlanner::Failure::noGraphNodes);
    }
};

QTEST_GUILESS_MAIN(TestNavGraphSearch)
#include "tst_navgraphsearch.moc"
