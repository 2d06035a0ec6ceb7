// SPDX-License-Identifier: MIT
#include "guidance/routing/navgraph.h"

#include "guidance/routing/logging.h"
#include "guidance/routing/navgraphreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <numeric>

namespace qvn {

namespace {

// Union-find over node indices with path halving.
struct UnionFind
{
    // Each index starts as its own parent, which is how find recognises the root of a set.
    explicit UnionFind(int n)
        : parent(std::size_t(n))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int x)
    {
        while (parent[std::size_t(x)] != x) {
            // Hangs x under its grandparent before moving there. With the chain 3 to 2 to 1 to 0,
            // find(3) links 3 to 1 and then reaches 0, so the next search from 3 is shorter. A
            // root is its own parent, so the lookup never runs past it.
            parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
            x = parent[std::size_t(x)];
        }
        return x;
    }
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        // The root of b goes under the root of a whatever the sizes of the sets; only the halving
        // in find keeps the chains short.
        if (a != b)
            parent[std::size_t(b)] = a;
    }
    std::vector<int> parent;
};

// Decimal integer with an optional sign, within the 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no plus sign, and no minus sign for
    // an unsigned target.
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parse the magnitude as unsigned so that the most negative value is accepted too.
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // A digit string beyond the unsigned 64-bit range fails here with an error code instead of
    // wrapping round.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
        return std::nullopt;
    if (negative) {
        if (magnitude > std::uint64_t(INT64_MAX) + 1)
            return std::nullopt;
        // A magnitude of 2^63 has no positive signed counterpart, so converting and then negating
        // it would not work; the minimum is returned directly.
        return magnitude == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -std::int64_t(magnitude);
    }
    if (magnitude > std::uint64_t(INT64_MAX))
        return std::nullopt;
    return std::int64_t(magnitude);
}

// Gives the time in seconds for an edge of len metres. The divisors are speeds, and the bound vmax
// set in fromJson has to stay at or above the fastest of them.
double travelTime(NavGraph::Kind kind, double len)
{
    using K = NavGraph::Kind;
    switch (kind) {
    case K::corridor:
    case K::roomAccess:
    case K::entrance:
    case K::other:
        return len / 1.2;
    case K::outdoor:
    case K::path:
        return len / 1.3;
    case K::ramp:
        return len / 1.0;
    case K::stairs:
        // Short flights are held at a floor of 8: a length of 3 gives 8 rather than 6, while 5
        // gives 10.
        return std::max(2.0 * len, 8.0);
    case K::lift:
        // The constant is paid once per edge, so a ride split into two edges costs 5 more than one
        // edge of the same total length.
        return len / 1.0 + 5.0;
    case K::elink:
        // The fixed part dominates: 80 m takes 10 + 450 = 460. The rate of 0.125 per metre equals
        // a speed of 8, the value vmax takes when such an edge exists.
        return len * 0.125 + 450.0;
    case K::road:
        return len / 1.3 * 1.1;
    case K::stepsOut:
        return len / 0.6;
    }
    return len / 1.2;
}

// Logs the reason and hands it to the caller if an error string was supplied. The log line must
// come before the move, which leaves text unspecified.
bool failWith(std::string *error, std::string text)
{
    // Parser messages quote the input; keep hostile files from flooding the log.
    if (text.size() > 240)
        text = text.substr(0, 240) + "...";
    qCWarning(lcRouting, "walk graph not built: %s", text.c_str());
    if (error)
        *error = std::move(text);
    return false;
}

} // namespace

// The match is exact and case-sensitive. Unknown words become Kind::other instead of failing, so a
// file with a new kind still loads.
NavGraph::Kind NavGraph::kindFromText(std::string_view text)
{
    static const std::pair<std::string_view, Kind> table[] = {
        { "corridor", Kind::corridor },
        { "room_access", Kind::roomAccess },
        { "entrance", Kind::entrance },
        { "outdoor", Kind::outdoor },
        { "ramp", Kind::ramp },
        { "stairs", Kind::stairs },
        { "lift", Kind::lift },
        { "elink", Kind::elink },
        { "path", Kind::path },
        { "road", Kind::road },
        { "steps_out", Kind::stepsOut },
    };
    for (const auto &[name, kind] : table)
        if (name == text)
            return kind;
    return Kind::other;
}

const char *NavGraph::kindText(Kind kind)
{
    // Indexed by the numeric value of the kind, so the order must follow the enumeration; a kind
    // inserted there needs its name at the same position here.
    static const char *const names[] = { "corridor", "room_access", "entrance", "outdoor", "ramp", "stairs",
        "lift", "elink", "path", "road", "steps_out", "other" };
    return names[std::size_t(kind)];
}

const char *verticalText(NavGraph::Vertical vertical)
{
    switch (vertical) {
    case NavGraph::Vertical::stairs:
        return "stairs";
    case NavGraph::Vertical::lift:
        return "lift";
    case NavGraph::Vertical::any:
        break;
    }
    return "any";
}

// Unlike kindFromText, an unknown word yields nothing, so the caller can tell it from an explicit
// "any".
std::optional<NavGraph::Vertical> verticalFromText(std::string_view text)
{
    if (text == "any")
        return NavGraph::Vertical::any;
    if (text == "stairs")
        return NavGraph::Vertical::stairs;
    if (text == "lift")
        return NavGraph::Vertical::lift;
    return std::nullopt;
}

// Takes the part between the first two full stops: "A.BC.1" gives "BC". A level with fewer than
// two stops, such as "OUT", gives an empty code, and so does "A..1".
std::string NavGraph::shaftBuildingCode(std::string_view level)
{
    // Split at every full stop, empty parts included.
    std::size_t firstDot = level.find('.');
    if (firstDot == std::string_view::npos)
        return {};
    std::size_t secondDot = level.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos)
        return {};
    return std::string(level.substr(firstDot + 1, secondDot - firstDot - 1));
}

// Treats the surface as flat around the two points, which suits short distances. Degrees of
// longitude are shrunk by the cosine of the mean latitude: at 60 degrees they count half as much
// as at the equator.
double NavGraph::distanceM(const NavLonLat &a, const NavLonLat &b)
{
    const double dx
        = (b.lon - a.lon) * std::cos(((a.lat + b.lat) / 2) * std::numbers::pi / 180) * kMetresPerDegLon;
    const double dy = (b.lat - a.lat) * kMetresPerDegLat;
    return std::sqrt(dx * dx + dy * dy);
}

// Gives the same text for (a, b) and (b, a). Whole numbers are ordered by value, so nodes "10" and
// "9" end in "9~10", where text order would give "10~9".
std::string NavGraph::edgeId(int a, int b) const
{
    const std::string &idA = nodes[std::size_t(a)].id;
    const std::string &idB = nodes[std::size_t(b)].id;
    bool aFirst;
    const auto va = decimalInteger(idA);
    // If either id is not an integer, the pair falls back to text order; the second is not parsed
    // when the first already failed.
    const auto vb = va ? decimalInteger(idB) : std::nullopt;
    if (va && vb && *va != *vb)
        aFirst = *va < *vb;
    else
        // Equal numbers ("01" and "1") are told apart by their text, so that the identifier does
        // not depend on the direction of walking.
        aFirst = idA <= idB;
    const std::string &first = aFirst ? idA : idB;
    const std::string &second = aFirst ? idB : idA;
    std::string out;
    out.reserve(campus.size() + first.size() + second.size() + 2);
    out += campus;
    out += ':';
    out += first;
    out += '~';
    out += second;
    return out;
}

// Builds the whole graph or returns null with the reason in error. The steps depend on each other:
// rooms and components walk the adjacency lists, components also need the class tables, shaft
// centres need the shaft numbers, and buildDerived copies costs, classes and shaft codes, so it
// comes after all of these. The caller receives the graph as const.
std::shared_ptr<const NavGraph> NavGraph::fromJson(
    std::string_view text, std::string *error, double referenceLat)
{
    NavGraphReader reader;
    if (!reader.read(text)) {
        failWith(error, reader.error());
        return nullptr;
    }

    std::shared_ptr<NavGraph> g(new NavGraph);
    // 1.-2. Schema and the accepted node rows.
    g->schema = reader.schema();
    g->nodes = std::move(reader.nodes());
    g->nodeIndex = std::move(reader.nodeIndex());

    // 3. Edges (matched to their nodes by the reader, rooms numbered in order of appearance).
    const auto &edges = reader.edges();
    const std::size_t m = edges.size();
    // The edge columns are parallel arrays: a row's position in the reader's list is its edge
    // number in all of them and in the adjacency lists.
    g->edgeA.resize(m);
    g->edgeB.resize(m);
    g->edgeLen.resize(m);
    g->edgeKind.resize(m);
    g->edgeVerified.resize(m);
    g->edgeConf.resize(m);
    g->edgeRoom.resize(m);
    g->edgeAccess.resize(m);
    for (std::size_t e = 0; e < m; ++e) {
        const NavGraphReader::Edge &row = edges[e];
        g->edgeA[e] = row.a;
        g->edgeB[e] = row.b;
        g->edgeLen[e] = row.len;
        g->edgeKind[e] = row.kind;
        g->edgeVerified[e] = row.verified;
        g->edgeConf[e] = row.conf;
        g->edgeRoom[e] = row.room;
        g->edgeAccess[e] = row.access;
    }
    g->roomIds = std::move(reader.roomIds());
    g->roomIndex = std::move(reader.roomIndex());
    // Adjacency offsets are 32-bit and run up to twice the edge count, so the size is checked
    // before they are summed.
    if (g->edgeA.size() > std::size_t(INT32_MAX / 2) || g->nodes.size() > std::size_t(INT32_MAX / 4)) {
        failWith(error, "the graph is too large");
        return nullptr;
    }

    // 4. Times and weights.
    g->edgeTime.resize(m);
    g->edgeCost.resize(m);
    for (std::size_t e = 0; e < m; ++e) {
        g->edgeTime[e] = travelTime(g->edgeKind[e], g->edgeLen[e]);
        // Unverified edges weigh half as much again, so a time of 10 costs 15 and a verified way
        // of equal length wins. edgeTime keeps the unweighted value.
        g->edgeCost[e] = g->edgeVerified[e] ? g->edgeTime[e] : 1.5 * g->edgeTime[e];
    }

    // 5. Adjacency: each node lists its edges in ascending edge order.
    const std::size_t n = g->nodes.size();
    // Counts go one slot to the right so that the running sum turns them into start offsets. Edges
    // 0-1 and 0-2 give {0, 2, 1, 1} and then {0, 2, 3, 4}: node 0 owns slots 0 and 1, and the last
    // entry is the total.
    g->adjStart.assign(n + 1, 0);
    for (std::size_t e = 0; e < m; ++e) {
        ++g->adjStart[std::size_t(g->edgeA[e]) + 1];
        ++g->adjStart[std::size_t(g->edgeB[e]) + 1];
    }
    for (std::size_t v = 0; v < n; ++v)
        g->adjStart[v + 1] += g->adjStart[v];
    g->adjEdge.assign(2 * m, 0);
    {
        // The fill advances a copy of the offsets, because adjStart itself must keep pointing at
        // the start of each node's range.
        std::vector<std::int32_t> cursor(g->adjStart.begin(), g->adjStart.end() - 1);
        for (std::size_t e = 0; e < m; ++e) {
            g->adjEdge[std::size_t(cursor[std::size_t(g->edgeA[e])]++)] = std::int32_t(e);
            g->adjEdge[std::size_t(cursor[std::size_t(g->edgeB[e])]++)] = std::int32_t(e);
        }
    }

    g->buildShafts(); // 6

    // 7. Levels. Files list the nodes of one level together: remember the last list.
    {
        const std::string *lastLevel = nullptr;
        std::vector<int> *list = nullptr;
        for (std::size_t v = 0; v < n; ++v) {
            const std::string &level = g->nodes[v].level;
            // A level that turns up again later finds its existing list through the map, so the
            // grouping affects speed only. The list pointer is renewed at every map access, so no
            // insertion can leave it stale.
            if (!lastLevel || *lastLevel != level) {
                list = &g->byLevel[level];
                lastLevel = &level;
            }
            list->push_back(int(v));
        }
    }

    g->buildRooms(); // 8

    // 9. Flags, campus, heuristic speed bound and longitude scale.
    g->hasElink = std::find(g->edgeKind.begin(), g->edgeKind.end(), Kind::elink) != g->edgeKind.end();
    if (reader.campus())
        g->campus = *reader.campus();
    // Sits at or above the fastest rate in travelTime: 8.0 for elink edges, otherwise slightly
    // above 1.3. If it were lower, a time estimate from straight-line distance could exceed the
    // real cost.
    g->vmax = g->hasElink ? 8.0 : 1.339;
    double meanLat = referenceLat;
    if (n > 0) {
        double sum = 0;
        for (const Node &node : g->nodes)
            sum += node.pos.lat;
        // referenceLat serves only a graph without nodes, which has no mean.
        meanLat = sum / double(n);
    }
    g->hx = kMetresPerDegLon * std::cos(meanLat * std::numbers::pi / 180);

    // 10. Shaft centres.
    const std::size_t shafts = g->shaftIsLift.size();
    // Slot 0 means "no shaft", so its centre stays at zero and the loops below skip it.
    g->shaftLon.assign(shafts, 0.0);
    g->shaftLat.assign(shafts, 0.0);
    {
        std::vector<std::vector<int>> members(shafts);
        for (std::size_t e = 0; e < m; ++e) {
            if (const auto s = std::size_t(g->edgeShaft[e]); s != 0) {
                members[s].push_back(g->edgeA[e]);
                members[s].push_back(g->edgeB[e]);
            }
        }
        for (std::size_t s = 1; s < shafts; ++s) {
            auto &list = members[s];
            std::sort(list.begin(), list.end());
            // A landing between two edges is collected twice: edges 1-2 and 2-3 give 1, 2, 2, 3.
            // Without removing the repeat, middle floors would pull the centre towards themselves.
            list.erase(std::unique(list.begin(), list.end()), list.end());
            double lon = 0, lat = 0;
            for (int v : list) {
                lon += g->nodes[std::size_t(v)].pos.lon;
                lat += g->nodes[std::size_t(v)].pos.lat;
            }
            if (!list.empty()) {
                g->shaftLon[s] = lon / double(list.size());
                g->shaftLat[s] = lat / double(list.size());
            }
        }
    }

    // 11. Class tables.
    g->edgeClass[0].resize(m);
    g->edgeClass[1].resize(m);
    for (std::size_t e = 0; e < m; ++e) {
        const bool hasRoom = g->edgeRoom[e] >= 0;
        const Access access = g->edgeAccess[e];
        // Higher classes are more restricted, and buildComponents admits those below its limit.
        // Here staff edges get 2, open edges outside rooms 0 and the rest 1, including open edges
        // that belong to a room.
        g->edgeClass[0][e] = (!hasRoom && access == Access::open) ? 0 : (access == Access::staff ? 2 : 1);
        // The second table knows only 0 and 1: it marks room edges that are open or of kind
        // roomAccess.
        g->edgeClass[1][e]
            = (hasRoom && (g->edgeKind[e] == Kind::roomAccess || access == Access::open)) ? 1 : 0;
    }

    g->buildComponents(); // 12
    g->buildDerived();
    return g;
}

// Numbers connected groups of stair or lift edges as shafts, stairs first and then lifts, starting
// at 1. Edges that belong to none keep 0.
void NavGraph::buildShafts()
{
    const std::size_t m = edgeA.size();
    shaftIsLift.assign(1, false);
    shaftBld.assign(1, std::string());
    edgeShaft.assign(m, 0);
    for (const Kind kind : { Kind::stairs, Kind::lift }) {
        auto member = [&](std::size_t e) {
            if (edgeKind[e] != kind)
                return false;
            // A stair edge within one level, such as a few steps in a corridor, joins no shaft,
            // while a lift edge counts regardless of its levels.
            return kind == Kind::lift
                || nodes[std::size_t(edgeA[e])].level != nodes[std::size_t(edgeB[e])].level;
        };
        // A fresh set per kind keeps a staircase and a lift that share a landing node apart.
        UnionFind sets(int(nodes.size()));
        for (std::size_t e = 0; e < m; ++e)
            if (member(e))
                sets.join(edgeA[e], edgeB[e]);
        // Roots are final only once all joins are done, hence the second pass. Shafts are numbered
        // by their first edge, which also supplies the building code.
        std::unordered_map<int, std::int32_t> shaftOfRoot;
        for (std::size_t e = 0; e < m; ++e) {
            if (!member(e))
                continue;
            const int root = sets.find(edgeA[e]);
            auto [it, inserted] = shaftOfRoot.emplace(root, std::int32_t(shaftIsLift.size()));
            if (inserted) {
                shaftIsLift.push_back(kind == Kind::lift);
                shaftBld.push_back(shaftBuildingCode(nodes[std::size_t(edgeA[e])].level));
            }
            edgeShaft[e] = it->second;
        }
    }
}

// Fills two relations of different strictness: roomNodes lists a node under every room that one of
// its edges carries, while nodeRoom names a room only if all edges of the node carry that same
// one. A door node with one edge in room 4 and one in the corridor is listed for room 4 but keeps
// nodeRoom at -1.
void NavGraph::buildRooms()
{
    const std::size_t n = nodes.size();
    nodeRoom.assign(n, -1);
    roomNodes.assign(roomIds.size(), {});
    std::vector<std::int32_t> rooms;
    for (std::size_t v = 0; v < n; ++v) {
        rooms.clear();
        bool allInRooms = true;
        const auto begin = std::size_t(adjStart[v]);
        const auto end = std::size_t(adjStart[v + 1]);
        for (std::size_t i = begin; i < end; ++i) {
            const std::int32_t r = edgeRoom[std::size_t(adjEdge[i])];
            if (r < 0)
                allInRooms = false;
            else
                rooms.push_back(r);
        }
        std::sort(rooms.begin(), rooms.end());
        // Several edges of one room must count once, or the node would be listed repeatedly and
        // fail the single-room test below.
        rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
        for (std::int32_t r : rooms)
            roomNodes[std::size_t(r)].push_back(int(v));
        if (end > begin && allInRooms && rooms.size() == 1)
            nodeRoom[v] = rooms.front();
    }
}

// Labels the nodes by flood fill for each combination of class table, class limit and step-free
// choice. Two nodes share a label exactly when a path of admitted edges joins them, so
// reachability can be tested by comparing two numbers.
void NavGraph::buildComponents()
{
    const std::size_t n = nodes.size();
    std::vector<std::int32_t> stack;
    for (int t = 0; t < 2; ++t) {
        for (int limit = 1; limit <= 3; ++limit) {
            for (bool stepFree : { false, true }) {
                auto &labels = comp[std::size_t(componentVariant(t == 1, limit, stepFree))];
                // The second table has no class above 1, so limit 2 already admits all its edges.
                // The labels for limit 3 stay empty and must not be indexed.
                if (t == 1 && limit == 3) {
                    labels.clear();
                    continue;
                }
                const auto &classes = edgeClass[std::size_t(t)];
                labels.assign(n, -1);
                std::int32_t counter = 0;
                for (std::size_t root = 0; root < n; ++root) {
                    if (labels[root] >= 0)
                        continue;
                    // Nodes are labelled when pushed, not when popped, so none enters the stack
                    // twice. The explicit stack also keeps large graphs from exhausting the call
                    // stack.
                    labels[root] = counter;
                    stack.push_back(std::int32_t(root));
                    while (!stack.empty()) {
                        const int v = stack.back();
                        stack.pop_back();
                        for (auto i = adjStart[std::size_t(v)]; i < adjStart[std::size_t(v) + 1]; ++i) {
                            const int e = adjEdge[std::size_t(i)];
                            const int c = classes[std::size_t(e)];
                            if (c < 0 || c >= limit)
                                continue;
                            // Step-free excludes stairs and stepsOut edges; lifts and ramps remain
                            // usable.
                            if (stepFree
                                && (edgeKind[std::size_t(e)] == Kind::stairs
                                    || edgeKind[std::size_t(e)] == Kind::stepsOut))
                                continue;
                            const int w = otherEnd(e, v);
                            if (labels[std::size_t(w)] < 0) {
                                labels[std::size_t(w)] = counter;
                                stack.push_back(w);
                            }
                        }
                    }
                    ++counter;
                }
            }
        }
    }
}

void NavGraph::buildDerived()
{
    std::unordered_map<std::string, std::int32_t> codes;
    // Numbers codes in order of first appearance and returns the existing number for a known one,
    // as emplace leaves a present entry alone.
    auto intern = [&](const std::string &code) {
        return codes.emplace(code, std::int32_t(codes.size())).first->second;
    };
    std::unordered_map<std::string, std::int32_t> levelCode;
    nodeOutdoor.resize(nodes.size());
    nodePos.resize(nodes.size());
    nodeShaftBld.resize(nodes.size());
    const std::string *lastLevel = nullptr;
    std::int32_t lastCode = 0;
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        const std::string &level = nodes[v].level;
        // Runs of nodes on one level reuse the last code, which saves a hash lookup per node.
        if (!lastLevel || *lastLevel != level) {
            auto it = levelCode.find(level);
            if (it == levelCode.end())
                it = levelCode.emplace(level, intern(shaftBuildingCode(level))).first;
            lastLevel = &level;
            lastCode = it->second;
        }
        nodeShaftBld[v] = lastCode;
        nodeOutdoor[v] = level == "OUT" ? 1 : 0;
        nodePos[v] = nodes[v].pos;
    }
    arcs.resize(adjEdge.size());
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        for (auto i = std::size_t(adjStart[v]); i < std::size_t(adjStart[v + 1]); ++i) {
            const auto e = std::size_t(adjEdge[i]);
            const int other = otherEnd(int(e), int(v));
            // Arcs run parallel to adjEdge, so the adjStart ranges hold for both. Each edge yields
            // two arcs, one per end, each carrying the position of its far node. They are copies:
            // later changes to the edge columns would not reach them.
            arcs[i] = Arc { edgeCost[e], nodePos[std::size_t(other)], std::int32_t(e), other, edgeRoom[e],
                edgeKind[e], edgeClass[0][e], edgeClass[1][e] };
        }
    }
    shaftBldIndex.resize(shaftBld.size());
    // Uses the same numbering as nodeShaftBld, so a node and a shaft have equal numbers exactly
    // when their building codes are equal.
    for (std::size_t s = 0; s < shaftBld.size(); ++s)
        shaftBldIndex[s] = intern(shaftBld[s]);
}

} // namespace qvn
