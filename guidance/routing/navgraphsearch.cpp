// SPDX-License-Identifier: MIT
// Route search on the walk graph: snapping, avoided edges, reachability and the A* search over
// (node, shaft state) pairs.
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeopenlist.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace qvn {

namespace {

double snapDistance(double lon, double lat, const NavLonLat &node)
{
    const double dx = (node.lon - lon) * std::cos(((lat + node.lat) / 2) * std::numbers::pi / 180)
        * NavGraph::kMetresPerDegLon;
    const double dy = (node.lat - lat) * NavGraph::kMetresPerDegLat;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// The records of a search and the per-node index into them. The first kInline states that reach a
// node are kept in the node's own 64-byte entry, with their g and the node's heuristic, so that
// relaxing an edge usually reads one cache line for its far end; a node's further states are
// chained through the records. An entry belongs to the running search only when its stamp equals
// the scratch's, so a search starts without clearing the node array.
struct NavGraph::SearchScratch
{
    static constexpr int kInline = 3;

    struct alignas(64) NodeStates
    {
        std::uint32_t stamp;
        std::int32_t more; ///< first chained slot beyond the inline ones, −1 for none
        double h; ///< heuristic, computed once when the node is reached
        double g[kInline]; ///< copy of the slot's g, for the relaxation test
        std::int32_t slot[kInline]; ///< −1: free
        std::int32_t state[kInline];
    };
    static_assert(sizeof(NodeStates) == 64);

    /// Per-state record, addressed by slot. `g` is the authoritative best cost (read when an item
    /// is popped); `next` chains a node's states beyond the inline ones.
    struct Slot
    {
        double g;
        std::int32_t parent;
        std::int32_t edge;
        std::int32_t state;
        std::int32_t next;
    };

    std::vector<NodeStates> nodes;
    std::vector<Slot> records;
    route::OpenList open;
    std::uint32_t stamp = 0;

    void begin(std::size_t nodeCount)
    {
        records.clear();
        open.clear();
        if (nodes.size() != nodeCount) {
            nodes.assign(nodeCount, NodeStates {});
            stamp = 0;
        }
        if (++stamp == 0) { // after 2³² searches: forget every old stamp
            for (NodeStates &n : nodes)
                n.stamp = 0;
            stamp = 1;
        }
    }

    /// The node's entry, set up with the heuristic `h()` when the search first reaches it.
    template <typename H> NodeStates &reach(int w, H &&h)
    {
        NodeStates &n = nodes[std::size_t(w)];
        if (n.stamp != stamp) {
            n.stamp = stamp;
            n.more = -1;
            n.h = h();
            for (int i = 0; i < kInline; ++i)
                n.slot[i] = -1;
        }
        return n;
    }

    std::int32_t append(
        double g, std::int32_t parent, std::int32_t edge, std::int32_t state, std::int32_t next)
    {
        records.push_back(Slot { g, parent, edge, state, next });
        return std::int32_t(records.size() - 1);
    }

    /// Offers cost g for state (w, q) reached from `parent` over `edge`. Returns the state's slot
    /// when g is strictly better than what the state has (or the state is new), else −1.
    // Inlined into the search loop (as is OpenList::push) so that the loads of several arcs'
    // far ends can overlap; as calls they measured 7 % slower on the large campus.
    [[gnu::always_inline]] std::int32_t offer(
        NodeStates &n, std::int32_t q, double g, std::int32_t parent, std::int32_t edge)
    {
        int i = 0;
        for (; i < kInline && n.slot[i] >= 0; ++i) {
            if (n.state[i] != q)
                continue;
            if (!(n.g[i] > g))
                return -1;
            n.g[i] = g;
            improve(n.slot[i], g, parent, edge);
            return n.slot[i];
        }
        if (i < kInline) {
            n.slot[i] = append(g, parent, edge, q, -1);
            n.state[i] = q;
            n.g[i] = g;
            return n.slot[i];
        }
        for (std::int32_t s = n.more; s >= 0; s = records[std::size_t(s)].next) {
            if (records[std::size_t(s)].state != q)
                continue;
            if (!(records[std::size_t(s)].g > g))
                return -1;
            improve(s, g, parent, edge);
            return s;
        }
        n.more = append(g, parent, edge, q, n.more);
        return n.more;
    }

    void improve(std::int32_t slot, double g, std::int32_t parent, std::int32_t edge)
    {
        Slot &record = records[std::size_t(slot)];
        record.g = g;
        record.parent = parent;
        record.edge = edge;
    }

    [[nodiscard]] SearchResult result(std::int32_t goalSlot, int expanded) const
    {
        SearchResult result;
        result.cost = records[std::size_t(goalSlot)].g;
        result.expanded = expanded;
        for (std::int32_t s = goalSlot; records[std::size_t(s)].parent != -1;
             s = records[std::size_t(s)].parent) {
            result.edges.push_back(records[std::size_t(s)].edge);
            result.states.push_back(records[std::size_t(s)].state);
        }
        std::reverse(result.edges.begin(), result.edges.end());
        std::reverse(result.states.begin(), result.states.end());
        return result;
    }
};

NavGraph::SearchScratchPool::SearchScratchPool() = default;
NavGraph::SearchScratchPool::~SearchScratchPool() = default;

std::unique_ptr<NavGraph::SearchScratch> NavGraph::SearchScratchPool::take()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            auto scratch = std::move(m_free.back());
            m_free.pop_back();
            return scratch;
        }
    }
    return std::make_unique<SearchScratch>();
}

void NavGraph::SearchScratchPool::give(std::unique_ptr<SearchScratch> scratch)
{
    // A few are enough for the searches that run at once; more would only hold memory.
    constexpr std::size_t kKept = 4;
    const std::lock_guard lock(m_mutex);
    if (m_free.size() < kKept)
        m_free.push_back(std::move(scratch));
}

std::optional<NavGraph::SnapResult> NavGraph::snap(double lon, double lat,
    const std::optional<std::string> &level, const std::optional<std::string> &room) const
{
    auto hasEdge = [this](int v) { return adjStart[std::size_t(v) + 1] > adjStart[std::size_t(v)]; };
    const double penalty = room ? 10.0 : 3.0;
    // Lowest score wins, the earlier node on ties; the unpenalised distance is returned.
    auto scored = [&](auto &&forEachCandidate) -> std::optional<SnapResult> {
        std::optional<SnapResult> best;
        double bestScore = std::numeric_limits<double>::infinity();
        forEachCandidate([&](int v) {
            if (!hasEdge(v))
                return;
            const double d = snapDistance(lon, lat, nodePos[std::size_t(v)]);
            const double score = d + ((d > 0.5 && nodeRoom[std::size_t(v)] >= 0) ? penalty : 0.0);
            if (!best || score < bestScore) {
                best = SnapResult { v, d };
                bestScore = score;
            }
        });
        return best;
    };
    auto overList = [](const std::vector<int> &list) {
        return [&list](auto &&visit) {
            for (int v : list)
                visit(v);
        };
    };

    // 1. Inside the given room (or at its doors when no node lies inside).
    if (room) {
        if (auto it = roomIndex.find(*room);
            it != roomIndex.end() && !roomNodes[std::size_t(it->second)].empty()) {
            const auto r = it->second;
            const auto &members = roomNodes[std::size_t(r)];
            bool anyInside = false;
            for (int v : members)
                anyInside = anyInside || nodeRoom[std::size_t(v)] == r;
            std::optional<SnapResult> best;
            for (int v : members) {
                if (anyInside && nodeRoom[std::size_t(v)] != r)
                    continue;
                const double d = snapDistance(lon, lat, nodePos[std::size_t(v)]);
                if (!best || d < best->distanceM)
                    best = SnapResult { v, d };
            }
            return best;
        }
    }
    // 2. On the given level; 3. outdoors when no level is given and a node is near.
    if (level) {
        if (auto it = byLevel.find(*level); it != byLevel.end())
            if (auto best = scored(overList(it->second)))
                return best;
    } else if (auto it = byLevel.find("OUT"); it != byLevel.end()) {
        if (auto best = scored(overList(it->second)); best && best->distanceM < 150.0)
            return best;
    }
    // 4. Anywhere.
    return scored([this](auto &&visit) {
        for (int v = 0; v < nodeCount(); ++v)
            visit(v);
    });
}

std::optional<std::vector<bool>> NavGraph::avoidMask(const std::set<std::string> &ids) const
{
    if (ids.empty())
        return std::nullopt;
    std::vector<bool> mask(std::size_t(edgeCount()), false);
    bool any = false;
    const std::string prefix = campus + ":";
    auto closeBetween = [&](int a, int b) {
        for (auto i = adjStart[std::size_t(a)]; i < adjStart[std::size_t(a) + 1]; ++i) {
            const int e = adjEdge[std::size_t(i)];
            if (otherEnd(e, a) == b) {
                mask[std::size_t(e)] = true;
                any = true;
            }
        }
    };
    for (const std::string &id : ids) {
        if (id.size() < prefix.size() || id.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = std::string_view(id).substr(prefix.size());
        // Node ids may themselves contain "~": every cut that names two known nodes counts.
        for (std::size_t cut = rest.find('~'); cut != std::string_view::npos; cut = rest.find('~', cut + 1)) {
            const auto a = nodeIndex.find(std::string(rest.substr(0, cut)));
            if (a == nodeIndex.end())
                continue;
            const auto b = nodeIndex.find(std::string(rest.substr(cut + 1)));
            if (b == nodeIndex.end())
                continue;
            closeBetween(a->second, b->second);
        }
    }
    if (!any)
        return std::nullopt;
    return mask;
}

bool NavGraph::isReachable(int start, int goal, int tier, bool stepFree, bool roomPassageClasses) const
{
    const int limit = std::min(tier, roomPassageClasses ? 2 : 3);
    const auto &labels
        = comp[std::size_t(componentVariant(roomPassageClasses, std::max(limit, 1), stepFree))];
    const int ls = labels[std::size_t(start)];
    const int lg = labels[std::size_t(goal)];
    if (ls == lg)
        return true;

    // A start or goal inside a room may use every edge of that room whatever its class.
    std::vector<std::int32_t> rooms;
    for (int v : { start, goal }) {
        const auto r = nodeRoom[std::size_t(v)];
        if (r >= 0 && std::find(rooms.begin(), rooms.end(), r) == rooms.end())
            rooms.push_back(r);
    }
    if (rooms.empty())
        return false;
    std::unordered_map<int, int> parent;
    auto find = [&parent](int x) {
        for (;;) {
            const auto it = parent.find(x);
            if (it == parent.end() || it->second == x)
                return x;
            x = it->second;
        }
    };
    for (const auto r : rooms) {
        for (int v : roomNodes[std::size_t(r)]) {
            for (auto i = adjStart[std::size_t(v)]; i < adjStart[std::size_t(v) + 1]; ++i) {
                const int e = adjEdge[std::size_t(i)];
                if (edgeRoom[std::size_t(e)] != r)
                    continue;
                const Kind k = edgeKind[std::size_t(e)];
                if (stepFree && (k == Kind::stairs || k == Kind::stepsOut))
                    continue;
                const int a = find(labels[std::size_t(edgeA[std::size_t(e)])]);
                const int b = find(labels[std::size_t(edgeB[std::size_t(e)])]);
                if (a != b)
                    parent[b] = a;
            }
        }
    }
    return find(ls) == find(lg);
}

std::optional<NavGraph::SearchResult> NavGraph::search(const SearchRequest &request) const
{
    const int start = request.start;
    const int goal = request.goal;
    if (start == goal)
        return SearchResult {};

    const bool stepFree = request.stepFree;
    const int tier = request.tier;
    const double stairsPenalty
        = (request.vertical == Vertical::lift && !stepFree) ? Costs::stairsWhenLiftPreferred : 0.0;
    const double liftPenalty
        = (request.vertical == Vertical::stairs && !stepFree) ? Costs::liftWhenStairsPreferred : Costs::lift;
    constexpr double entrancePenalty = Costs::entrance;
    constexpr double stairwellChange = Costs::stairwellChange;
    constexpr double mixPenalty = Costs::mix;
    constexpr double shaftRadiusSq = Costs::shaftRadiusM * Costs::shaftRadiusM;
    const std::int32_t startRoom = nodeRoom[std::size_t(start)];
    const std::int32_t goalRoom = nodeRoom[std::size_t(goal)];
    const std::vector<bool> *avoid = request.avoid;
    const int S = shaftSlots();
    const NavLonLat goalPos = nodePos[std::size_t(goal)];
    const double invVmax = 1.0 / vmax;
    auto heuristic = [&](const NavLonLat &p) {
        const double dx = hx * (p.lon - goalPos.lon);
        const double dy = kHeuristicMetresPerDegLat * (p.lat - goalPos.lat);
        return std::sqrt(dx * dx + dy * dy) * invVmax;
    };

    // Borrow working memory from the pool and hand it back however the search ends.
    struct Lease
    {
        SearchScratchPool &pool;
        std::unique_ptr<SearchScratch> scratch;
        ~Lease() { pool.give(std::move(scratch)); }
    } lease { m_searchScratch, m_searchScratch.take() };
    SearchScratch &work = *lease.scratch;
    work.begin(std::size_t(nodeCount()));
    auto &records = work.records;
    route::OpenList &open = work.open;

    SearchScratch::NodeStates &first
        = work.reach(start, [&] { return heuristic(nodePos[std::size_t(start)]); });
    const std::int32_t startSlot = work.offer(first, 0, 0.0, -1, -1);
    open.push(route::HeapItem { first.h, 0.0, start, -1, 0, startSlot });

    const bool roomTable = request.roomPassageClasses;
    int expanded = 0;
    while (!open.empty()) {
        const route::HeapItem item = open.pop();
        if (item.g > records[std::size_t(item.slot)].g)
            continue; // a better path reached this state after the item was pushed
        if (item.node == goal)
            return work.result(item.slot, expanded);
        ++expanded;
        const int q = item.state;
        const bool inLift = q < S ? bool(shaftIsLift[std::size_t(q)]) : q == S + 1;
        const bool inRealShaft = q != 0 && q < S;
        const int v = item.node;

        const Arc *arc = arcs.data() + adjStart[std::size_t(v)];
        const Arc *const arcEnd = arcs.data() + adjStart[std::size_t(v) + 1];
        // The search sweeps most of a large graph in an order that the caches cannot follow: ask
        // now for the arcs and the record of the item that will most likely be popped next, so
        // that their memory latency overlaps this expansion.
        if (!open.empty()) {
            __builtin_prefetch(arcs.data() + adjStart[std::size_t(open.topNode())]);
            __builtin_prefetch(&records[std::size_t(open.topSlot())]);
        }
        for (; arc != arcEnd; ++arc) {
            const Kind k = arc->kind;
            if (stepFree && (k == Kind::stairs || k == Kind::stepsOut))
                continue;
            const int e = arc->edge;
            if (avoid && (*avoid)[std::size_t(e)])
                continue;
            const int w = arc->other;
            // Only stairs and lift edges belong to shafts (the graph builds them from those alone).
            const int sh = (k == Kind::stairs || k == Kind::lift) ? edgeShaft[std::size_t(e)] : 0;

            double multiplier = 1.0;
            const std::int32_t room = arc->room;
            if (!(room >= 0 && (room == startRoom || room == goalRoom))) {
                const int c = roomTable ? arc->class1 : arc->class0;
                if (c > 0) {
                    if (c >= tier)
                        continue;
                    multiplier = Costs::restrictedFactor;
                }
            } else {
                multiplier = Costs::ownRoomFactor;
            }

            double weight;
            if (k == Kind::stairs && sh != 0 && sh == q)
                weight = Costs::stairsLengthFactor * edgeLen[std::size_t(e)]
                    * (edgeVerified[std::size_t(e)] ? 1.0 : Costs::unverifiedStairsFactor);
            else
                weight = arc->cost + (k == Kind::entrance ? entrancePenalty : 0.0);

            int next = q;
            if (sh != 0) {
                if (k == Kind::stairs)
                    weight += stairsPenalty;
                const bool shLift = shaftIsLift[std::size_t(sh)];
                if (sh == q) {
                    // same shaft: nothing more
                } else if (q == 0) {
                    next = sh;
                    if (shLift)
                        weight += liftPenalty;
                } else {
                    next = sh;
                    if (shLift == inLift) {
                        weight += shLift ? liftPenalty : stairwellChange;
                    } else {
                        if (shLift)
                            weight += liftPenalty;
                        weight += mixPenalty;
                    }
                }
            } else if (k == Kind::entrance && !nodeOutdoor[std::size_t(w)]) {
                next = (inRealShaft && nodeShaftBld[std::size_t(w)] == shaftBldIndex[std::size_t(q)]) ? q : 0;
            } else if (inRealShaft) {
                const NavLonLat &p = arc->otherPos;
                const double dx = hx * (p.lon - shaftLon[std::size_t(q)]);
                const double dy = kHeuristicMetresPerDegLat * (p.lat - shaftLat[std::size_t(q)]);
                if (dx * dx + dy * dy >= shaftRadiusSq)
                    next = shaftIsLift[std::size_t(q)] ? S + 1 : S;
            }

            const double cost = item.g + multiplier * weight;
            SearchScratch::NodeStates &to = work.reach(w, [&] { return heuristic(arc->otherPos); });
            const std::int32_t slot = work.offer(to, next, cost, item.slot, e);
            if (slot >= 0)
                open.push(route::HeapItem { cost + to.h, cost, w, e, next, slot });
        }
    }
    return std::nullopt;
}

} // namespace qvn
