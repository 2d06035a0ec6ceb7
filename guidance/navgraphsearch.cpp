// SPDX-License-Identifier: MIT
// Route search on the walk graph: snapping, avoided edges, reachability and the A* search over
// (node, shaft state) pairs.
#include "guidance/navgraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// Maps positions to graph nodes and finds the cheapest walk between two of them. snap yields node
// indices, avoidMask turns closed edge ids into a per-edge mask, isReachable answers from
// component labels without searching, and search does the full work. The search keeps a cost per
// node and shaft state, because the price of the next lift or stairwell depends on the one used
// before. isReachable does not see the mask, so a pair it accepts can still have no route.
constexpr double kPi = 3.14159265358979323846;

// Metres on a flat approximation: the longitude difference shrinks with the cosine of the mean
// latitude, so at 60 degrees it counts half as much as at the equator.
double snapDistance(double lon, double lat, const NavLonLat &node)
{
    const double dx = (node.lon - lon) * std::cos(((lat + node.lat) / 2) * kPi / 180) * NavGraph::kMetresPerDegLon;
    const double dy = (node.lat - lat) * NavGraph::kMetresPerDegLat;
    return std::sqrt(dx * dx + dy * dy);
}

// f is g plus the heuristic. g is the cost at the time of the push, which search compares with the
// record at index slot to recognise an outdated item.
struct HeapItem
{
    double f;
    double g;
    std::int32_t node;
    std::int32_t edge;
    std::int32_t state;
    std::int32_t slot;
};

// Order of the open list: f, g, node, edge, state; the slot takes no part.
inline bool before(const HeapItem &a, const HeapItem &b)
{
    if (a.f != b.f)
        return a.f < b.f;
    if (a.g != b.g)
        return a.g < b.g;
    if (a.node != b.node)
        return a.node < b.node;
    if (a.edge != b.edge)
        return a.edge < b.edge;
    return a.state < b.state;
}

// The open list. No two live items are equal under `before` (an item is only pushed for a state
// with a strictly lower g than any item pushed for it before), so the pop sequence is fully
// determined by the order and any correct min-heap yields the same search. A 4-ary heap keeps
// the tree shallow and a node's children on two cache lines.
class OpenList
{
public:
    OpenList() { m_items.reserve(4096); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }

    // Sifts up by moving a hole instead of swapping. The children of i sit at 4i + 1 to 4i + 4, so
    // index 8 has parent (8 - 1) / 4 = 1.
    void push(const HeapItem &item)
    {
        std::size_t i = m_items.size();
        m_items.push_back(item);
        while (i > 0) {
            const std::size_t parent = (i - 1) / kArity;
            if (!before(item, m_items[parent]))
                break;
            m_items[i] = m_items[parent];
            i = parent;
        }
        m_items[i] = item;
    }

    // The list must not be empty. The last item is sunk from the root: the smallest of up to four
    // children moves into the hole until none sorts before that item.
    HeapItem pop()
    {
        const HeapItem top = m_items.front();
        const HeapItem last = m_items.back();
        m_items.pop_back();
        const std::size_t n = m_items.size();
        if (n == 0)
            return top;
        std::size_t i = 0;
        for (;;) {
            const std::size_t first = kArity * i + 1;
            if (first >= n)
                break;
            std::size_t child = first;
            const std::size_t end = std::min(first + kArity, n);
            for (std::size_t c = first + 1; c < end; ++c)
                if (before(m_items[c], m_items[child]))
                    child = c;
            if (!before(m_items[child], last))
                break;
            m_items[i] = m_items[child];
            i = child;
        }
        m_items[i] = last;
        return top;
    }

private:
    static constexpr std::size_t kArity = 4;
    std::vector<HeapItem> m_items;
};

} // namespace

// Tries candidate sets from narrow to wide and returns from the first that gives a node. An
// unknown room falls through to the level, and a level without a usable node falls through to the
// whole graph. The result is absent only when no node has an edge.
std::optional<NavGraph::SnapResult> NavGraph::snap(double lon, double lat,
                                                   const std::optional<std::string> &level,
                                                   const std::optional<std::string> &room) const
{
    // A node without edges cannot start or end a route, so scored passes over it. adjStart holds
    // one entry more than there are nodes, which makes v + 1 valid for the last one.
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
            // Keeps a point in a corridor from snapping through a wall into a room. With the
            // penalty of 3, a room node 4 m away scores 7 and loses to a corridor node at 6 m.
            // Within 0.5 m the point is practically on the node, so no penalty applies.
            const double score = d + ((d > 0.5 && nodeRoom[std::size_t(v)] >= 0) ? penalty : 0.0);
            if (!best || score < bestScore) {
                best = SnapResult{v, d};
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
        if (auto it = roomIndex.find(*room); it != roomIndex.end() && !roomNodes[std::size_t(it->second)].empty()) {
            const auto r = it->second;
            const auto &members = roomNodes[std::size_t(r)];
            bool anyInside = false;
            // The member list can hold nodes that lie outside the room. They are used only when
            // this finds none inside.
            for (int v : members)
                anyInside = anyInside || nodeRoom[std::size_t(v)] == r;
            std::optional<SnapResult> best;
            for (int v : members) {
                if (anyInside && nodeRoom[std::size_t(v)] != r)
                    continue;
                const double d = snapDistance(lon, lat, nodePos[std::size_t(v)]);
                if (!best || d < best->distanceM)
                    best = SnapResult{v, d};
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

// Reads ids of the form campus:a~b and skips those of another campus. The text x~y~z is tried as x
// with y~z and as x~y with z. Returns absent rather than an all-false mask when no id matches an
// edge.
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
            // No early exit: parallel edges between the two nodes are all closed, otherwise the
            // search would slip through the next one.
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

// Compares precomputed component labels first. If they differ, it joins the components linked by
// edges of the start and goal rooms, mirroring the exemption that search gives those rooms.
bool NavGraph::isReachable(int start, int goal, int tier, bool stepFree, bool roomPassageClasses) const
{
    // Caps the tier at the highest one with its own labels: tier 3 becomes 2 with room passage
    // classes and stays 3 without. A tier below 1 is raised to 1 on the next line.
    const int limit = std::min(tier, roomPassageClasses ? 2 : 3);
    const auto &labels = comp[std::size_t(componentVariant(roomPassageClasses, std::max(limit, 1), stepFree))];
    const int ls = labels[std::size_t(start)];
    const int lg = labels[std::size_t(goal)];
    if (ls == lg)
        return true;

    // A start or goal inside a room may use every edge of that room whatever its class.
    std::vector<std::int32_t> rooms;
    for (int v : {start, goal}) {
        const auto r = nodeRoom[std::size_t(v)];
        if (r >= 0 && std::find(rooms.begin(), rooms.end(), r) == rooms.end())
            rooms.push_back(r);
    }
    if (rooms.empty())
        return false;
    // Union-find over component labels, not nodes. A label missing from the map is its own root,
    // so only joined components take space.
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
    // Edges of both rooms are merged before this test, since a route may need the two rooms
    // together to bridge the gap.
    return find(ls) == find(lg);
}

std::optional<NavGraph::SearchResult> NavGraph::search(const SearchRequest &request) const
{
    const int start = request.start;
    const int goal = request.goal;
    // An empty result means the user is already there, while an absent one means there is no
    // route.
    if (start == goal)
        return SearchResult{};

    const bool stepFree = request.stepFree;
    const int tier = request.tier;
    // Step-free routing overrides the preference: stairs are skipped altogether, and a lift costs
    // the normal 45 even if stairs were preferred.
    const double stairsPenalty = (request.vertical == Vertical::lift && !stepFree) ? 75.0 : 0.0;
    const double liftPenalty = (request.vertical == Vertical::stairs && !stepFree) ? 105.0 : 45.0;
    constexpr double entrancePenalty = 15.0;
    constexpr double stairwellChange = 20.0;
    constexpr double mixPenalty = 75.0;
    // The square of 30 m, compared with squared distances to save the root.
    constexpr double shaftRadiusSq = 900.0;
    const std::int32_t startRoom = nodeRoom[std::size_t(start)];
    const std::int32_t goalRoom = nodeRoom[std::size_t(goal)];
    const std::vector<bool> *avoid = request.avoid;
    const int S = shaftSlots();
    const NavLonLat goalPos = nodePos[std::size_t(goal)];
    const double invVmax = 1.0 / vmax;
    // Straight-line distance over the top speed vmax. It must not exceed the real remaining cost,
    // or the first goal popped might not be the cheapest, so any new discount on edges has to
    // respect vmax.
    auto heuristic = [&](int v) {
        const NavLonLat &p = nodePos[std::size_t(v)];
        const double dx = hx * (p.lon - goalPos.lon);
        const double dy = kHeuristicMetresPerDegLat * (p.lat - goalPos.lat);
        return std::sqrt(dx * dx + dy * dy) * invVmax;
    };

    // Per-slot records, one struct per slot so that a look-up touches one cache line. The states
    // of one node are chained from `head` (a node has only a few shaft states), which serves as
    // the map from state key node·(S + 2) + q to slot.
    struct Slot
    {
        double g;
        std::int32_t parent;
        std::int32_t edge;
        std::int32_t state;
        std::int32_t next;
    };
    std::vector<Slot> records;
    records.reserve(4096);
    std::vector<std::int32_t> head(std::size_t(nodeCount()), -1);
    OpenList open;

    // The start record has no parent, which ends the walk back from the goal, and state 0, meaning
    // no shaft used yet.
    records.push_back(Slot{0.0, -1, -1, 0, -1});
    head[std::size_t(start)] = 0;
    open.push(HeapItem{heuristic(start), 0.0, start, -1, 0, 0});

    const bool roomTable = request.roomPassageClasses;
    int expanded = 0;
    while (!open.empty()) {
        const HeapItem item = open.pop();
        if (item.g > records[std::size_t(item.slot)].g)
            continue; // a better path reached this state after the item was pushed
        // The goal counts in whatever shaft state it is popped first. Testing at the pop and not
        // at the push matters, because a cheaper way may still be in the open list.
        if (item.node == goal) {
            SearchResult result;
            result.cost = records[std::size_t(item.slot)].g;
            result.expanded = expanded;
            for (std::int32_t s = item.slot; records[std::size_t(s)].parent != -1; s = records[std::size_t(s)].parent) {
                result.edges.push_back(records[std::size_t(s)].edge);
                result.states.push_back(records[std::size_t(s)].state);
            }
            std::reverse(result.edges.begin(), result.edges.end());
            std::reverse(result.states.begin(), result.states.end());
            return result;
        }
        ++expanded;
        const int q = item.state;
        // States 1 to S - 1 name the shaft the walker is in or near. S means a stairwell was left
        // behind and S + 1 a lift, so the next shaft can still be priced against the last kind
        // used.
        const bool inLift = q < S ? bool(shaftIsLift[std::size_t(q)]) : q == S + 1;
        const bool inRealShaft = q != 0 && q < S;
        const int v = item.node;

        const Arc *arc = arcs.data() + adjStart[std::size_t(v)];
        const Arc *const arcEnd = arcs.data() + adjStart[std::size_t(v) + 1];
        for (; arc != arcEnd; ++arc) {
            const Kind k = arc->kind;
            if (stepFree && (k == Kind::stairs || k == Kind::stepsOut))
                continue;
            const int e = arc->edge;
            if (avoid && (*avoid)[std::size_t(e)])
                continue;
            const int w = arc->other;
            const int sh = arc->shaft;

            double multiplier = 1.0;
            const std::int32_t room = arc->room;
            // Edges of the start or goal room are open whatever their class, at a mild factor of
            // 1.25 that discourages wandering inside the room.
            if (!(room >= 0 && (room == startRoom || room == goalRoom))) {
                const int c = roomTable ? arc->class1 : arc->class0;
                if (c > 0) {
                    // Tier 1 allows only class 0. Tier 2 also lets class 1 through at eight times
                    // the weight, so a detour of up to eight times the cost is preferred to it.
                    if (c >= tier)
                        continue;
                    multiplier = 8.0;
                }
            } else {
                multiplier = 1.25;
            }

            double weight;
            // Further flights of the shaft already in use are priced by length alone: 4 m costs 8,
            // or 12 when unverified.
            if (k == Kind::stairs && sh != 0 && sh == q)
                weight = 2.0 * arc->len * (arc->verified ? 1.0 : 1.5);
            else
                weight = arc->cost + (k == Kind::entrance ? entrancePenalty : 0.0);

            int next = q;
            if (sh != 0) {
                // Charged for every stairs edge in a shaft, even within the same shaft, so three
                // flights add 225 when lifts are preferred.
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
                    // Changing from lift to lift costs the lift penalty again, and from stairwell
                    // to stairwell 20.
                    if (shLift == inLift) {
                        weight += shLift ? liftPenalty : stairwellChange;
                    } else {
                        if (shLift)
                            weight += liftPenalty;
                        // Stairs to lift adds 45 + 75 = 120 by default, and lift to stairs 75.
                        // This keeps routes from mixing the two without need.
                        weight += mixPenalty;
                    }
                }
            } else if (k == Kind::entrance && !nodeOutdoor[std::size_t(w)]) {
                // Going indoors forgets the shaft history, unless the walker is still tied to a
                // shaft of the building being entered.
                next = (inRealShaft && nodeShaftBld[std::size_t(w)] == shaftBldIndex[std::size_t(q)]) ? q : 0;
            } else if (inRealShaft) {
                const NavLonLat &p = nodePos[std::size_t(w)];
                const double dx = hx * (p.lon - shaftLon[std::size_t(q)]);
                const double dy = kHeuristicMetresPerDegLat * (p.lat - shaftLat[std::size_t(q)]);
                // Within 30 m the walker still counts as being at the shaft and can re-enter it
                // without a new penalty. Beyond that only its kind is remembered.
                if (dx * dx + dy * dy >= shaftRadiusSq)
                    next = shaftIsLift[std::size_t(q)] ? S + 1 : S;
            }

            // The multiplier scales the penalties too: an entrance penalty of 15 becomes 18.75 in
            // the start or goal room.
            const double cost = item.g + multiplier * weight;
            std::int32_t slot = head[std::size_t(w)];
            while (slot >= 0 && records[std::size_t(slot)].state != next)
                slot = records[std::size_t(slot)].next;
            if (slot >= 0) {
                Slot &record = records[std::size_t(slot)];
                // Equal cost is rejected as well. The open list relies on this strictness to have
                // no two equal live items.
                if (!(record.g > cost))
                    continue;
                record.g = cost;
                // The record is improved in place. The older heap item stays in the open list and
                // is dropped when popped, because its g is then higher than the record's.
                record.parent = item.slot;
                record.edge = e;
            } else {
                slot = std::int32_t(records.size());
                // The old head becomes the new record's next, so head may only be changed
                // afterwards. Links are indices because the vector can move its storage as it
                // grows.
                records.push_back(Slot{cost, item.slot, e, next, head[std::size_t(w)]});
                head[std::size_t(w)] = slot;
            }
            open.push(HeapItem{cost + heuristic(w), cost, w, e, next, slot});
        }
    }
    return std::nullopt;
}

} // namespace qvn
